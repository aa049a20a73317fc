/*
 * Turns the argument list into one CommandLine verdict in a single pass, and supplies the texts
 * that go with the verdicts for help and for a wrong line. The results point into argv rather than
 * copying it, so argv must outlive them.
 */
#include "command_line.h"

#include <cstring>

#include "host_system.h"

CommandLine readCommandLine(int argc, char** argv) {
    CommandLine line = {COMMAND_LINE_RUN, nullptr, nullptr, false};
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (!optionsEnded && (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)) {
            return {COMMAND_LINE_HELP, nullptr, nullptr, false};
        }
        // The first problem is kept and the rest is scanned only for a help request: "-x -y"
        // reports "-x", while "-x --help" still gives help.
        if (line.action == COMMAND_LINE_WRONG) continue;
        if (!optionsEnded && std::strcmp(argument, "--") == 0) {
            optionsEnded = true;
        } else if (!optionsEnded && argument[0] == '-' && argument[1] != '\0') {
            // A lone "-" fails the length test above and goes on to be taken as a model path.
            line = {COMMAND_LINE_WRONG, nullptr, argument, false};
        } else if (line.modelPath) {
            line = {COMMAND_LINE_WRONG, nullptr, argument, true};
        } else {
            line.modelPath = argument;
        }
    }
    return line;
}

void printUsage(std::FILE* stream) {
    std::fputs(
        "Usage: tarnowel [MODEL.obj]\n"
        "Shows an object under OpenGL's fixed-function lights: MODEL.obj when it is\n"
        "given (with the material library it names, read from beside it), the woman\n"
        "model otherwise. The built-in models are read from the working directory,\n"
        "or else from the installed models. GLUT's own options, such as -display,\n"
        "are taken too.\n"
        "  -h, --help  print this and exit\n",
        stream);
}

void printCommandLineProblem(const CommandLine& line, std::FILE* stream) {
    if (line.tooMany) {
        std::fprintf(stream, "tarnowel: one model file at most: '%s' is a second\n", line.problem);
    } else {
        std::fprintf(stream, "tarnowel: unknown option '%s'\n", line.problem);
    }
    printUsage(stream);
}

const char* modelFileLabel(const char* path) {
    const char* label = path;
    for (const char* c = path; *c; ++c) {
        // Each separator moves the label past itself, so "models/cat.obj" gives "cat.obj".
        if (isPathSeparator(*c)) label = c + 1;
    }
    // A path that ends in a separator leaves nothing after it, so the whole path is the label.
    return *label ? label : path;
}
