// kivtool: the library's operations from the shell. Shared by the command
// files: what each command takes, and the few helpers they have in common.
#ifndef KIVTOOL_KIVTOOL_H
#define KIVTOOL_KIVTOOL_H

#include <string>
#include <vector>

#include "kiv/kiv.h"

// Exit statuses: every file done, a file that could not be read or written,
// a command line that makes no sense.
constexpr int STATUS_DONE = 0;
constexpr int STATUS_FILE_FAILED = 1;
constexpr int STATUS_USAGE = 2;

struct InfoOptions {
    std::vector<std::string> files;
    bool json = false;
};

// What convert does, in the order it does it. A step runs when its flag is
// set; the numbers go with their step.
struct ConvertOptions {
    std::string input;
    std::string output;
    bool weld = false;
    float weldepsilon = 0.0f;
    bool fit = false;
    bool scale = false;
    float scalefactor = 1.0f;
    bool flip = false;
    bool facetnormals = false;
    bool normals = false;
    float creaseangle = 0.0f;
    bool planar = false;
    bool spheremap = false;
    bool modegiven = false;  // otherwise the mode is what the model carries
    unsigned int mode = KIV_NONE;
    bool classic = false;  // the library's classic form instead of the faithful one
    bool stats = false;
};

int runInfo(const InfoOptions& options);
int runCheck(const std::vector<std::string>& files);
int runConvert(const ConvertOptions& options);

// The smallest and largest coordinate on each axis over the vertices;
// `empty` when there are none.
struct VertexRange {
    bool empty;
    float lowest[3];
    float highest[3];
};

VertexRange vertexRange(const KivModel* model);

// Hands the library's messages (an unknown material, a mode it cannot
// honour, a vertex without a triangle) to reportLibraryMessage from here on,
// so that the tool's own standard output carries its report alone.
void routeLibraryMessages();

// Where a library message goes: standard error, after what the tool's
// standard output holds so far, as one line placed in the file being worked
// on ("FILE: MESSAGE").
void reportLibraryMessage(const KivMessage* message, void* user);

// The file the library's messages are about from now on; the count of
// messages placed in it starts at 0.
void placeMessagesIn(const std::string& file);

// The messages placed in the file since placeMessagesIn.
unsigned int messagesPlaced();

// kivReadOBJChecked.
KivModel* readModel(const std::string& path, KivError* error);

// A library message as one line: without its line end, and with any control
// character inside it written as an escape (\n, \x01).
std::string messageLine(const KivError& error);
std::string messageLine(const char* text);

// The message placed in its file: "FILE:LINE: MESSAGE" when it has a line,
// else "FILE: MESSAGE"; one line, as messageLine gives it.
std::string placedMessage(const std::string& file, const KivError& error);

// Writes the model as kivWriteOBJ would to `path` (and its MTL library
// beside it, named after `path`: out.obj, out.mtl), but into a scratch
// directory next to `path` first; the files replace the old ones only once
// the library has written both whole. A symbolic link at `path` is followed;
// anything else there but a regular file is refused, and so is a write over
// `input` or the library it was read with (but `path` may be `input`, and a
// library that would replace the input's library keeps it as it is). On
// failure returns false with `message` set, and leaves every existing file
// as it was and nothing new behind. The model's library name becomes the
// one written.
bool writeModelReplacing(KivModel* model, const std::string& path, const std::string& input, unsigned int mode,
                         std::string* message);

#endif
