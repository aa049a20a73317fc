// kivtool info: what a model holds, as a short text or as one JSON object
// per file (one per line).
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "kivtool.h"

namespace {

struct InfoOptions {
    std::vector<std::string> files;
    bool json = false;
};

// What the parser fills in and runInfo hands on: one command line, one run.
InfoOptions parsed;

// Keys in the order they are set. The model's numbers are single precision;
// with float as the JSON number type each prints as the shortest text that
// reads back to the same value.
using Json =
    nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

struct Box {
    bool empty;
    float size[3];
    float center[3];
};

// The box's extent on each axis and its middle.
Box boundingBox(const KivModel* model) {
    Box box{};
    VertexRange range = vertexRange(model);
    box.empty = range.empty;
    if (box.empty) return box;
    for (int axis = 0; axis < 3; ++axis) {
        box.size[axis] = range.highest[axis] - range.lowest[axis];
        box.center[axis] = (range.highest[axis] + range.lowest[axis]) / 2.0f;
    }
    return box;
}

// The groups in the order the file first named them; the model's list runs
// from the newest group to the oldest.
std::vector<const KivGroup*> groupsInFileOrder(const KivModel* model) {
    std::vector<const KivGroup*> groups;
    for (const KivGroup* group = model->groups; group; group = group->next) groups.push_back(group);
    return std::vector<const KivGroup*>(groups.rbegin(), groups.rend());
}

// The group's material name, or null when the model has no materials.
const char* materialOf(const KivModel* model, const KivGroup* group) {
    if (model->materialcount == 0 || group->material >= model->materialcount) return nullptr;
    return model->materials[group->material].name;
}

Json triple(const float* values) { return Json::array({values[0], values[1], values[2]}); }

void printJson(const std::string& file, const KivModel* model) {
    Json groups = Json::array();
    for (const KivGroup* group : groupsInFileOrder(model)) {
        const char* material = materialOf(model, group);
        groups.push_back({{"name", group->name},
                          {"triangles", group->trianglecount},
                          {"material", material ? Json(material) : Json(nullptr)}});
    }
    Json materials = Json::array();
    for (unsigned int m = 0; m < model->materialcount; ++m) materials.push_back(model->materials[m].name);
    Box box = boundingBox(model);
    Json object = {{"file", file},
                   {"vertices", model->vertexcount},
                   {"normals", model->normalcount},
                   {"texcoords", model->texcoordcount},
                   {"triangles", model->trianglecount},
                   {"groups", groups},
                   {"materials", materials},
                   {"library", model->libraryname ? Json(model->libraryname) : Json(nullptr)},
                   {"size", box.empty ? Json(nullptr) : triple(box.size)},
                   {"center", box.empty ? Json(nullptr) : triple(box.center)}};
    // Names are bytes from the file; any that are not UTF-8 are replaced
    // rather than refused.
    std::string text = object.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::printf("%s\n", text.c_str());
}

// A file that does not read: its name, the message (one line, as on
// standard error but without the place) and the line it names, or null.
void printJsonFailure(const std::string& file, const KivError& error) {
    Json object = {
        {"file", file}, {"error", messageLine(error)}, {"line", error.line != 0 ? Json(error.line) : Json(nullptr)}};
    std::string text = object.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::printf("%s\n", text.c_str());
}

void printText(const std::string& file, const KivModel* model) {
    std::printf("%s\n", file.c_str());
    std::printf("  vertices %u, normals %u, texture coordinates %u, triangles %u\n", model->vertexcount,
                model->normalcount, model->texcoordcount, model->trianglecount);
    std::printf("  groups %u, materials %u, material library %s\n", model->groupcount, model->materialcount,
                model->libraryname ? model->libraryname : "none");
    Box box = boundingBox(model);
    if (box.empty) {
        std::printf("  size none, no vertices\n");
    } else {
        std::printf("  size %g x %g x %g, centre %g, %g, %g\n", box.size[0], box.size[1], box.size[2], box.center[0],
                    box.center[1], box.center[2]);
    }
    std::printf("  %-24s %10s  %s\n", "group", "triangles", "material");
    for (const KivGroup* group : groupsInFileOrder(model)) {
        const char* material = materialOf(model, group);
        std::printf("  %-24s %10u  %s\n", group->name, group->trianglecount, material ? material : "-");
    }
}

int printInfo(const InfoOptions& options) {
    int status = STATUS_DONE;
    bool first = true;
    for (const std::string& file : options.files) {
        KivError error{};
        placeMessagesIn(file);
        KivModel* model = readModel(file, &error);
        if (!model) {
            // With --json every file gets its object, so that a script
            // sees each one; the message goes to standard error as well.
            if (options.json) printJsonFailure(file, error);
            std::fflush(stdout);
            std::fprintf(stderr, "%s\n", placedMessage(file, error).c_str());
            status = STATUS_FILE_FAILED;
            continue;
        }
        if (options.json) {
            printJson(file, model);
        } else {
            if (!first) std::printf("\n");
            printText(file, model);
            first = false;
        }
        std::fflush(stdout);
        kivDeleteModel(model);
    }
    return status;
}

}  // namespace

void addInfoOptions(CLI::App* command) {
    command->add_option("FILE", parsed.files, "OBJ files")->required();
    command->add_flag("--json", parsed.json,
                      "Print one JSON object per file, one per line; for a file that does not read, "
                      "{\"file\", \"error\", \"line\"} (line null when the message has none)");
}

int runInfo() { return printInfo(parsed); }
