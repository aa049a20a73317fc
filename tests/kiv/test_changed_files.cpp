// Files that another process changes while the library reads them. The
// reader maps a regular file; a file that shrinks under the mapping used to
// end the process by SIGBUS at the first read past its new end. Now the read
// fails with a message, on one thread and on several, through the checked
// and the exiting entry points, and a fault that is not the library's still
// reaches the handler that was there before.
#include <gtest/gtest.h>

#if defined(__linux__)

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "kiv/test_support.h"

namespace {

// About 32 MB of vertices and faces: long enough a read that a child can be
// caught while the file is mapped.
const std::string& largeText() {
    static const std::string text = [] {
        std::string t;
        const int count = 500000;
        char line[96];
        for (int i = 0; i < count; ++i) {
            std::snprintf(line, sizeof line, "v %d.%06d %d.%06d -%d.%06d\n", i % 7, i % 999983, i % 5, i % 77777, i % 3,
                          i % 123457);
            t += line;
        }
        for (int i = 1; i + 2 <= count; ++i) {
            std::snprintf(line, sizeof line, "f %d %d %d\n", i, i + 1, i + 2);
            t += line;
        }
        return t;
    }();
    return text;
}

// About 31 MB of a material library: one material and its colour given
// again and again.
const std::string& largeLibrary() {
    static const std::string text = [] {
        std::string t = "newmtl red\n";
        for (int i = 0; i < 1000000; ++i) t += "Kd 0.100000 0.200000 0.300000\n";
        return t;
    }();
    return text;
}

const char SMALL_OBJ_WITH_LIBRARY[] = "mtllib large.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nf 1 2 3\n";

// Whether the process maps `path` now (a line of its maps ends with it).
bool mapsFile(pid_t pid, const std::string& path) {
    const std::string maps = readFile("/proc/" + std::to_string(pid) + "/maps");
    const std::string ending = " " + path + "\n";
    return maps.find(ending) != std::string::npos;
}

// Whether a bus error in a file mapping reaches a handler with the address
// that faulted, as the library's handler needs: a child maps a scratch file,
// shrinks it and reads past its new end. qemu-s390x hands the handler
// another address.
const char* probedMapping = nullptr;
void exitWithFaultPlace(int, siginfo_t* info, void*) {
    _exit(static_cast<const char*>(info->si_addr) == probedMapping + 40000 ? 0 : 1);
}

bool busErrorsNameTheirAddress(const TempDir& dir) {
    const std::string path = dir.file("probe");
    const pid_t child = fork();
    if (child == 0) {
        const int file = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (file < 0 || ftruncate(file, 65536) != 0) _exit(2);
        void* mapped = mmap(nullptr, 65536, PROT_READ, MAP_SHARED, file, 0);
        if (mapped == MAP_FAILED) _exit(2);
        probedMapping = static_cast<const char*>(mapped);
        struct sigaction action = {};
        action.sa_sigaction = exitWithFaultPlace;
        action.sa_flags = SA_SIGINFO;
        sigaction(SIGBUS, &action, nullptr);
        if (ftruncate(file, 1000) != 0) _exit(2);
        const volatile char past = probedMapping[40000];
        _exit(past == 0 ? 3 : 4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Outcome {
    bool shrunk;  // the file was shrunk while the child had it mapped
    bool exited;  // the child ended by exit, not by a signal
    int status;
    std::string out;
    std::string err;
};

enum Entry { CHECKED, EXITING };

// Forks a child that reads large.obj in `dir` (KIV_THREADS=threads) through
// `entry`, its standard output and error into files beside it. The parent
// stops the child once the file `shrunk` (large.obj, or the library
// large.mtl it names) is mapped, shrinks it to `size` bytes, and lets the
// child go on. A child that had already let go of the mapping when it
// stopped is tried again with the files written afresh.
Outcome readWhileShrunk(const TempDir& dir, Entry entry, const char* threads, const char* shrunk, off_t size) {
    const std::string path = dir.file("large.obj");
    const std::string target = dir.file(shrunk);
    const bool library = target != path;
    Outcome outcome{};
    for (int attempt = 0; attempt < 20 && !outcome.shrunk; ++attempt) {
        dir.write("large.obj", library ? SMALL_OBJ_WITH_LIBRARY : largeText());
        if (library) dir.write("large.mtl", largeLibrary());
        const std::string out = dir.file("out.txt");
        const std::string err = dir.file("err.txt");
        const pid_t child = fork();
        if (child == 0) {
            const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (outFd < 0 || errFd < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0) _exit(3);
            setEnvironment("KIV_THREADS", threads);
            if (entry == CHECKED) {
                KivError error{};
                KivModel* model = kivReadOBJChecked(path.c_str(), &error);
                if (!model) std::fputs(error.message, stdout);
                std::fflush(stdout);
                _exit(model ? 0 : error.status);
            }
            kivReadOBJ(path.c_str());
            std::fflush(stdout);
            _exit(0);
        }
        int status = 0;
        for (;;) {
            if (waitpid(child, &status, WNOHANG) == child) break;
            if (!mapsFile(child, target)) continue;
            kill(child, SIGSTOP);
            waitpid(child, &status, WUNTRACED);
            // Stopped with the file still mapped: the read is under way.
            if (WIFSTOPPED(status) && mapsFile(child, target)) outcome.shrunk = truncate(target.c_str(), size) == 0;
            kill(child, SIGCONT);
            waitpid(child, &status, 0);
            break;
        }
        outcome.exited = WIFEXITED(status);
        outcome.status = outcome.exited ? WEXITSTATUS(status) : -WTERMSIG(status);
        outcome.out = readFile(out);
        outcome.err = readFile(err);
    }
    return outcome;
}

TEST(ChangedFiles, FileShrunkDuringTheReadFailsWithAMessage) {
    TempDir dir;
    if (!busErrorsNameTheirAddress(dir))
        GTEST_SKIP() << "a bus error in a file mapping does not reach the handler with its address here "
                        "(qemu-s390x gives another one)";
    const std::string objMessage =
        "kivReadOBJ() failed: \"" + dir.file("large.obj") + "\" changed while it was read.\n";
    const std::string mtlMessage =
        "kivReadMTL() failed: \"" + dir.file("large.mtl") + "\" changed while it was read.\n";
    const off_t full = static_cast<off_t>(largeText().size());
    struct Case {
        Entry entry;
        const char* threads;
        const char* shrunk;
        off_t size;  // what the file is shrunk to
    };
    const Case cases[] = {
        {CHECKED, "1", "large.obj", 1000},      {CHECKED, "4", "large.obj", 1000},
        {EXITING, "1", "large.obj", 1000},      {EXITING, "4", "large.obj", 1000},
        {CHECKED, "1", "large.obj", full / 2},  {CHECKED, "4", "large.obj", full / 2},
        {CHECKED, "1", "large.obj", full - 10},  // within the last page: no fault, yet changed
        {EXITING, "4", "large.obj", full - 10}, {CHECKED, "1", "large.mtl", 1000},
        {EXITING, "1", "large.mtl", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry == CHECKED ? "checked" : "exiting") + ", " + c.threads + " threads, " +
                     c.shrunk + " shrunk to " + std::to_string(c.size));
        const Outcome outcome = readWhileShrunk(dir, c.entry, c.threads, c.shrunk, c.size);
        ASSERT_TRUE(outcome.shrunk) << "the child was never caught with the file mapped";
        EXPECT_TRUE(outcome.exited) << "ended by signal " << -outcome.status;
        EXPECT_EQ(outcome.status, 1);
        const std::string& message = std::string(c.shrunk) == "large.obj" ? objMessage : mtlMessage;
        EXPECT_EQ(c.entry == CHECKED ? outcome.out : outcome.err, message);
        EXPECT_EQ(c.entry == CHECKED ? outcome.err : outcome.out, "");
    }
}

// The program's own handler notes 42 when the bus error came through the
// library's handler (installed at the time), 43 when straight, and maps a
// page over the fault so that the program can go on and end in order.
volatile sig_atomic_t reached = 0;
char* volatile ownPage = nullptr;

void ownHandler(int) {
    struct sigaction current;
    sigaction(SIGBUS, nullptr, &current);
    reached = current.sa_handler == ownHandler ? 43 : 42;
    if (mmap(ownPage, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED) _exit(44);
}

// A bus error in a mapping of the program's own, while the library reads a
// file on another thread, goes to the handler the program installed; after
// the read that handler is in place again.
TEST(ChangedFiles, OtherBusErrorsReachTheProgramsHandler) {
    TempDir dir;
    const std::string large = dir.write("large.obj", largeText());
    const std::string own = dir.write("own.bin", std::string(1 << 16, 'x'));
    EXPECT_EXIT(
        {
            struct sigaction action = {};
            action.sa_handler = ownHandler;
            sigemptyset(&action.sa_mask);
            sigaction(SIGBUS, &action, nullptr);

            // Before and after a read, the program's handler is the one.
            KivModel* model = kivReadOBJ(large.c_str());
            kivDeleteModel(model);
            struct sigaction current;
            sigaction(SIGBUS, nullptr, &current);
            if (current.sa_handler != ownHandler) _exit(2);

            const int fd = open(own.c_str(), O_RDONLY);
            const char* mine = static_cast<const char*>(mmap(nullptr, 1 << 16, PROT_READ, MAP_PRIVATE, fd, 0));
            if (fd < 0 || mine == MAP_FAILED || truncate(own.c_str(), 0) != 0) _exit(3);
            std::atomic<bool> done{false};
            std::thread reader([&] {
                while (!done) kivDeleteModel(kivReadOBJ(large.c_str()));
            });
            // A read under way: the file mapped, the library's handler in
            // place.
            for (int look = 0;; ++look) {
                if (look == 1000000) _exit(6);
                if (!mapsFile(getpid(), large)) continue;
                sigaction(SIGBUS, nullptr, &current);
                if (current.sa_handler != ownHandler) break;
            }
            ownPage = const_cast<char*>(mine) + 4096;
            const volatile char* touch = ownPage;
            const char byte = *touch;  // past the end of the program's own file
            done = true;
            reader.join();
            _exit(reached ? reached : byte == 'x' ? 4 : 5);
        },
        testing::ExitedWithCode(42), "");
}

}  // namespace

#else

TEST(ChangedFiles, FileShrunkDuringTheReadFailsWithAMessage) { GTEST_SKIP() << "needs fork and /proc (Linux)"; }

#endif
