// The tool's calls into the library that every command makes the same way.
#include <cstdio>

#include "kivtool.h"

void routeLibraryMessages() { kivSetMessageHandler(reportLibraryMessage, nullptr); }

namespace {

// The file the messages are about, and how many it got. kivtool calls the
// library from its main thread alone, where the handler runs too.
struct MessagePlace {
    std::string file;
    unsigned int count;
};

MessagePlace place{"kivtool", 0};

}  // namespace

void placeMessagesIn(const std::string& file) { place = {file, 0}; }

unsigned int messagesPlaced() { return place.count; }

void reportLibraryMessage(const KivMessage* message, void*) {
    std::fflush(stdout);
    ++place.count;
    std::fprintf(stderr, "%s: %s\n", place.file.c_str(), messageLine(message->text).c_str());
}

KivModel* readModel(const std::string& path, KivError* error) { return kivReadOBJChecked(path.c_str(), error); }

VertexRange vertexRange(const KivModel* model) {
    VertexRange range{};
    range.empty = model->vertexcount == 0;
    if (range.empty) return range;
    for (int axis = 0; axis < 3; ++axis) range.lowest[axis] = range.highest[axis] = model->vertices[3 + axis];
    for (unsigned int k = 2; k <= model->vertexcount; ++k) {
        for (int axis = 0; axis < 3; ++axis) {
            float value = model->vertices[3 * static_cast<size_t>(k) + axis];
            if (value < range.lowest[axis]) range.lowest[axis] = value;
            if (value > range.highest[axis]) range.highest[axis] = value;
        }
    }
    return range;
}

std::string messageLine(const KivError& error) { return messageLine(error.message); }

std::string messageLine(const char* message) {
    std::string text = message;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // A name quoted in the message may hold a line end or other control
    // characters of its own; they are spelled out to keep the report one line.
    std::string line;
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if (c == '\t') {
            line += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            line += escape;
        } else {
            line += c;
        }
    }
    return line;
}

std::string placedMessage(const std::string& file, const KivError& error) {
    std::string place = file;
    if (error.line != 0) place += ":" + std::to_string(error.line);
    return place + ": " + messageLine(error);
}
