// The program's own command line: `tarnowel [MODEL.obj]`, read after GLUT
// has taken its options (such as -display) out of it.
#ifndef TARNOWEL_COMMAND_LINE_H
#define TARNOWEL_COMMAND_LINE_H

#include <cstdio>

enum CommandLineAction {
    COMMAND_LINE_RUN,    // run, showing modelPath when it is not null
    COMMAND_LINE_HELP,   // print the usage and end with status 0
    COMMAND_LINE_WRONG,  // print problem and the usage and end with status 2
};

struct CommandLine {
    CommandLineAction action;
    const char* modelPath;  // the model file named, or null
    const char* problem;    // the argument that is wrong (COMMAND_LINE_WRONG)
    bool tooMany;           // problem is a second model file, not an unknown option
};

// Reads argv[1] to argv[argc - 1]. "--help" or "-h" anywhere asks for the
// usage. An argument beginning with "-" is an unknown option, unless it is
// "-" alone or follows "--", which ends the options. One other argument
// names the model file; a second one is wrong.
CommandLine readCommandLine(int argc, char** argv);

// The usage text, ending with a line end.
void printUsage(std::FILE* stream);
// The problem line of a wrong command line, then the usage.
void printCommandLineProblem(const CommandLine& line, std::FILE* stream);

// The menu label of a model file: its name without the directories.
const char* modelFileLabel(const char* path);

#endif
