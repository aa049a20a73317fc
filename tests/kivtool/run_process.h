// Running kivtool, or a shell around it, as a real process: its exit status
// and everything it printed on each stream.
#ifndef TARNOWEL_KIVTOOL_RUN_PROCESS_H
#define TARNOWEL_KIVTOOL_RUN_PROCESS_H

#include <string>
#include <vector>

struct ProcessResult {
    int status;  // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

// Runs `argv` (argv[0] is looked up on PATH; on Windows the words are quoted
// into one command line as the C runtime splits it) in `directory`, or in
// the test's own working directory when that is empty, with no standard
// input.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& directory = "");

// kivtool with the given arguments.
ProcessResult runKivtool(const std::vector<std::string>& arguments, const std::string& directory = "");

// The lines of a text, each without its line end.
std::vector<std::string> linesOf(const std::string& text);

#endif
