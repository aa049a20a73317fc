/*
 * Runs a program in a child process and hands back its exit status with everything it wrote to
 * each output stream. The parent reads both pipes until they end and only then waits for the
 * child, so output larger than a pipe holds cannot block it. runKivtool goes through the same path
 * with the tool's binary put in front, and linesOf cuts captured text up for line-by-line checks.
 */
#include "kivtool/run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& directory) {
    ProcessResult result{-1, "", ""};
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return result;
    pid_t child = fork();
    if (child == 0) {
        int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        close(outPipe[0]);
        close(errPipe[0]);
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or flush twice.
        if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
        std::vector<char*> words;
        for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
        words.push_back(nullptr);
        execvp(words[0], words.data());
        _exit(127);
    }
    // While the parent holds a write end open, read never reports end of file and the loop below
    // would not finish.
    close(outPipe[1]);
    close(errPipe[1]);
    // Both streams are drained together, so a child that fills one pipe
    // while the other is being read cannot stall.
    pollfd streams[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* texts[2] = {&result.out, &result.err};
    int streamsOpen = 2;
    while (streamsOpen > 0) {
        if (poll(streams, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (streams[i].fd < 0 || !(streams[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[65536];
            ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[i]->append(buffer, static_cast<size_t>(got));
            } else {
                close(streams[i].fd);
                // poll ignores negative descriptors, so a finished stream drops out while the
                // other continues.
                streams[i].fd = -1;
                --streamsOpen;
            }
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by SIGKILL (9) gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

ProcessResult runKivtool(const std::vector<std::string>& arguments, const std::string& directory) {
    std::vector<std::string> argv{KIVTOOL_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runProcess(argv, directory);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line end still counts: "a\n\nb" gives "a", "" and "b", while "a\n"
        // gives just "a".
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}
