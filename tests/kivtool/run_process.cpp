/*
 * Starts a child process with its standard output and error redirected into two pipes, collects
 * both streams until they end, then turns the way the child finished into a status. Windows and
 * POSIX each have their own runProcess, but both read through the platform layer's readFile. The
 * order is the same in each: create the pipes, start the child, close the parent's writing ends,
 * drain, and only then wait. runKivtool puts the tool's path in front of its arguments and hands
 * over to runProcess.
 */
#include "kivtool/run_process.h"

#ifdef _WIN32
#include <windows.h>

#include <thread>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>

#include "kiv/platform.h"

namespace {

// A pipe's reading end as the platform layer reads it: readFile takes up an
// interrupted read and counts a closed writing end as the end.
kiv::internal::OpenFile pipeEnd(intptr_t handle) { return kiv::internal::OpenFile{handle, false, 0}; }

}  // namespace

#ifdef _WIN32
namespace {

// One word of a command line as the C runtime's argument parser splits it:
// quoted when it holds a space, a tab or a quote or is empty, with the
// backslashes before a quote (and before the closing quote) doubled.
void appendWord(std::wstring& line, const std::wstring& word) {
    if (!line.empty()) line += L' ';
    if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += word;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character shows whether they precede a quote.
        // One backslash then a quote gives 2 * 1 + 1 = 3 backslashes and the quote, which parses
        // back to the original pair; before an ordinary character the count stays as it was.
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

// Takes over the pipe and closes it at the end; `text` must outlive the call.
void drain(kiv::internal::OpenFile pipe, std::string* text) {
    char buffer[65536];
    ptrdiff_t got;
    while ((got = kiv::internal::readFile(pipe, buffer, sizeof buffer)) > 0)
        text->append(buffer, static_cast<size_t>(got));
    kiv::internal::closeFile(&pipe);
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& directory) {
    ProcessResult result{-1, "", ""};
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0)) return result;
    if (!CreatePipe(&errRead, &errWrite, &inherit, 0)) {
        CloseHandle(outRead);
        CloseHandle(outWrite);
        return result;
    }
    // Both ends were created inheritable, but the child needs only the writing ones.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    std::wstring line;
    for (const std::string& word : argv) appendWord(line, kiv::internal::wideText(word));
    std::wstring where = kiv::internal::wideText(directory);
    PROCESS_INFORMATION process{};
    // CreateProcessW may modify the command line in place, so it gets the string's own writable
    // buffer.
    BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                                  where.empty() ? nullptr : where.c_str(), &startup, &process);
    // A pipe ends only when every writing handle is closed, so keeping these open would leave both
    // drains waiting forever. After a failed start, closing them lets the drains finish at once.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
    // Both streams are drained together, so a child that fills one pipe
    // while the other is being read cannot stall.
    std::thread errors(drain, pipeEnd(reinterpret_cast<intptr_t>(errRead)), &result.err);
    drain(pipeEnd(reinterpret_cast<intptr_t>(outRead)), &result.out);
    // The thread writes into result.err, so it has to finish before any return.
    errors.join();
    if (!started) {
        result.status = 127;
        return result;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    result.status = static_cast<int>(status);
    return result;
}
#else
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
        // Changing directory before execvp means a relative program path containing a slash is
        // resolved against `directory`. _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
        std::vector<char*> words;
        for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
        words.push_back(nullptr);
        execvp(words[0], words.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    // Both streams are drained together, so a child that fills one pipe
    // while the other is being read cannot stall.
    pollfd streams[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    kiv::internal::OpenFile ends[2] = {pipeEnd(outPipe[0]), pipeEnd(errPipe[0])};
    std::string* texts[2] = {&result.out, &result.err};
    int streamsOpen = 2;
    while (streamsOpen > 0) {
        if (poll(streams, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            // A closed writing end may report POLLHUP without POLLIN, so either one leads to a
            // read, whose zero result then retires the stream.
            if (streams[i].fd < 0 || !(streams[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[65536];
            const ptrdiff_t got = kiv::internal::readFile(ends[i], buffer, sizeof buffer);
            if (got > 0) {
                texts[i]->append(buffer, static_cast<size_t>(got));
            } else {
                kiv::internal::closeFile(&ends[i]);
                // poll ignores negative descriptors, so the other stream can go on alone.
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
#endif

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
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        // Steps past the line end, so "a\n\nb\n" gives "a", "" and "b", with no empty entry after
        // the final newline.
        start = end + 1;
    }
    return lines;
}
