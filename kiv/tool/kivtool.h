// kivtool: the library's operations from the shell. Shared by the command
// files: the two calls of each command, and the few helpers they have in
// common.
#ifndef KIVTOOL_KIVTOOL_H
#define KIVTOOL_KIVTOOL_H

#include <string>
#include <vector>

#include "kiv/kiv.h"

// CLI11's parser, which only the command files and main.cpp include.
namespace CLI {
class App;
}

// Exit statuses: every file done, a file that could not be read or written,
// a command line that makes no sense.
constexpr int STATUS_DONE = 0;
constexpr int STATUS_FILE_FAILED = 1;
constexpr int STATUS_USAGE = 2;

// The commands, a file each, listed in main.cpp's table. A command's
// options are added to its own parser (the subcommand) before the parse and
// are read by its run after it; run is called once, for the one command the
// line names, and returns the process's exit status.
void addInfoOptions(CLI::App* command);
int runInfo();
void addCheckOptions(CLI::App* command);
int runCheck();
void addConvertOptions(CLI::App* command);
int runConvert();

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
