// What kivtool convert replaces and what it leaves: outputs that are not
// regular files, links, permissions, the library named after the output,
// the files it read, and scratch directories of converts that were killed.
// POSIX only: FIFOs, device nodes, hard links, fork and signals.
#include <gtest/gtest.h>

#ifdef _WIN32
TEST(KivtoolReplace, NeedsPosix) { GTEST_SKIP() << "FIFOs, device nodes, symbolic links, fork and signals are POSIX"; }
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kiv/test_support.h"
#include "kivtool/run_process.h"

namespace {

// Two materials, one with a texture map the writer does not keep.
const char* const boxObj =
    "mtllib box.mtl\n"
    "v 0 0 0\nv 2 0 0\nv 2 4 0\nv 0 4 6\n"
    "g front\nusemtl red\nf 1 2 3\n"
    "g back\nusemtl blue\nf 1 3 4\n";
const char* const boxMtl = "newmtl red\nKd 1 0 0\nmap_Kd red.png\nnewmtl blue\nKd 0 0 1\n";

const char* const oldModel = "# the old model\nv 0 0 0\nf 1 1 1\n";

struct stat statusOf(const std::string& path) {
    struct stat status {};
    lstat(path.c_str(), &status);
    return status;
}

std::string firstLineWith(const std::string& text, const std::string& start) {
    for (const std::string& line : linesOf(text)) {
        if (line.rfind(start, 0) == 0) return line;
    }
    return "";
}

// ---------------------------------------------------------------------------
// What stands at OUT
// ---------------------------------------------------------------------------

struct SpecialCase {
    const char* name;
    const char* kind;                  // as the message names it
    bool (*make)(const std::string&);  // false: cannot be made here
};

const SpecialCase specialCases[] = {
    {"Fifo", "a FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0644) == 0; }},
    {"Directory", "a directory", [](const std::string& p) { return mkdir(p.c_str(), 0755) == 0; }},
    // /dev/null's numbers, so that even a tool that wrote to it would harm
    // nothing; only root may make one.
    {"CharacterDevice", "a character device",
     [](const std::string& p) { return mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0; }},
    // A socket's node stays when its descriptor is closed.
    {"Socket", "a socket",
     [](const std::string& p) {
         int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         if (socket < 0 || p.size() >= sizeof address.sun_path) return false;
         std::memcpy(address.sun_path, p.c_str(), p.size() + 1);
         bool bound = bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         close(socket);
         return bound;
     }},
};

void PrintTo(const SpecialCase& c, std::ostream* out) { *out << c.name; }

class SpecialOutput : public testing::TestWithParam<SpecialCase> {};

// Refused with status 1 before anything is written: the node stays what it
// was and nothing is added beside it, neither for OUT nor for its library.
TEST_P(SpecialOutput, IsRefusedAndLeftAsItWas) {
    const SpecialCase& c = GetParam();
    for (const char* which : {"out.obj", "out.mtl"}) {
        SCOPED_TRACE(which);
        TempDir dir;
        std::string in = dir.write("box.obj", boxObj);
        dir.write("box.mtl", boxMtl);
        std::string special = dir.file(which);
        if (!c.make(special)) GTEST_SKIP() << "can't make " << c.kind << " here (mknod needs root)";
        struct stat before = statusOf(special);
        ProcessResult run = runKivtool({"convert", in, dir.file("out.obj")});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "kivtool: can't write \"" + special + "\": it is " + c.kind + ", not a regular file\n");
        struct stat after = statusOf(special);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(entriesOf(dir.path), (std::vector<std::string>{"box.mtl", "box.obj", which}));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialOutput, testing::ValuesIn(specialCases),
                         [](const testing::TestParamInfo<SpecialCase>& row) { return row.param.name; });

// A link is followed: its target is replaced, with the library beside the
// target and named after it, and the link stays a link.
TEST(KivtoolReplace, ASymbolicLinkIsFollowed) {
    TempDir dir;
    std::string in = dir.write("box.obj", boxObj);
    dir.write("box.mtl", boxMtl);
    mkdir(dir.file("real").c_str(), 0755);
    std::string target = dir.write("real/model.obj", oldModel);
    symlink("real/model.obj", dir.file("link.obj").c_str());
    ProcessResult run = runKivtool({"convert", in, dir.file("link.obj")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(S_ISLNK(statusOf(dir.file("link.obj")).st_mode));
    EXPECT_EQ(entriesOf(dir.path), (std::vector<std::string>{"box.mtl", "box.obj", "link.obj", "real"}));
    EXPECT_EQ(entriesOf(dir.file("real")), (std::vector<std::string>{"model.mtl", "model.obj"}));
    EXPECT_EQ(firstLineWith(readFile(target), "mtllib"), "mtllib model.mtl");
}

// A library name that is a link would be replaced where the link points, or
// the link by a file: it is refused, and both stay.
TEST(KivtoolReplace, ALibraryThatIsALinkIsRefused) {
    TempDir dir;
    std::string in = dir.write("box.obj", boxObj);
    dir.write("box.mtl", boxMtl);
    dir.write("elsewhere.mtl", "# elsewhere\n");
    symlink("elsewhere.mtl", dir.file("out.mtl").c_str());
    ProcessResult run = runKivtool({"convert", in, dir.file("out.obj")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "kivtool: can't write \"" + dir.file("out.mtl") + "\": it is a symbolic link, not a regular file\n");
    EXPECT_TRUE(S_ISLNK(statusOf(dir.file("out.mtl")).st_mode));
    EXPECT_EQ(readFile(dir.file("elsewhere.mtl")), "# elsewhere\n");
    EXPECT_EQ(entriesOf(dir.path), (std::vector<std::string>{"box.mtl", "box.obj", "elsewhere.mtl", "out.mtl"}));
}

// The permission bits stay; the file is a new one, so a hard link to the
// old one keeps the old content, as --help says.
TEST(KivtoolReplace, PermissionsStayAndAHardLinkKeepsTheOldFile) {
    TempDir dir;
    std::string in = dir.write("box.obj", boxObj);
    dir.write("box.mtl", boxMtl);
    std::string out = dir.write("out.obj", oldModel);
    std::string library = dir.write("out.mtl", "# old\n");
    chmod(out.c_str(), 0640);
    chmod(library.c_str(), 0600);
    link(out.c_str(), dir.file("other.obj").c_str());
    ProcessResult run = runKivtool({"convert", in, out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(statusOf(out).st_mode & 07777, 0640u);
    EXPECT_EQ(statusOf(library).st_mode & 07777, 0600u);
    EXPECT_NE(readFile(out), oldModel);
    EXPECT_EQ(readFile(dir.file("other.obj")), oldModel);
    ProcessResult help = runKivtool({"convert", "--help"});
    EXPECT_NE(help.out.find("hard links"), std::string::npos) << help.out;
}

// ---------------------------------------------------------------------------
// The library written, and the files read
// ---------------------------------------------------------------------------

// The library takes the output's name, whatever the model's library was
// called, so a convert beside the input leaves the input's library alone.
TEST(KivtoolReplace, TheLibraryIsNamedAfterTheOutput) {
    const struct {
        const char* out;
        const char* library;
    } names[] = {{"out.obj", "out.mtl"},
                 {"noextension", "noextension.mtl"},
                 {"two.dots.obj", "two.dots.mtl"},
                 {"with blank.obj", "with_blank.mtl"},
                 {"odd.mtl", "odd.mtl.mtl"}};
    for (const auto& name : names) {
        SCOPED_TRACE(name.out);
        TempDir dir;
        std::string in = dir.write("box.obj", boxObj);
        dir.write("box.mtl", boxMtl);
        ProcessResult run = runKivtool({"convert", in, dir.file(name.out)});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(readFile(dir.file("box.mtl")), boxMtl);
        EXPECT_EQ(firstLineWith(readFile(dir.file(name.out)), "mtllib"), std::string("mtllib ") + name.library);
        KivError error{};
        KivModel* model = kivReadOBJChecked(dir.file(name.out).c_str(), &error);
        ASSERT_NE(model, nullptr) << error.message;
        EXPECT_STREQ(model->libraryname, name.library);
        std::vector<std::string> materials;
        for (unsigned int m = 0; m < model->materialcount; ++m) materials.push_back(model->materials[m].name);
        EXPECT_NE(std::find(materials.begin(), materials.end(), "blue"), materials.end());
        kivDeleteModel(model);
    }
}

// In place, the library named after the output is the input's own: it is
// kept byte for byte (the writer would drop its map_Kd), and the model
// still names it.
TEST(KivtoolReplace, InPlaceKeepsTheInputsLibrary) {
    TempDir dir;
    std::string in = dir.write("box.obj", boxObj);
    dir.write("box.mtl", boxMtl);
    ProcessResult run = runKivtool({"convert", in, in, "--scale", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(dir.file("box.mtl")), boxMtl);
    EXPECT_EQ(firstLineWith(readFile(in), "mtllib"), "mtllib box.mtl");
    EXPECT_NE(readFile(in).find("\nv 4 0 0\n"), std::string::npos) << readFile(in);
    EXPECT_EQ(entriesOf(dir.path), (std::vector<std::string>{"box.mtl", "box.obj"}));
}

// Never over a file it read: OUT that is the input's library (by any
// name), or an OUT whose library would be the input model itself.
TEST(KivtoolReplace, NeverWritesOverTheFilesItRead) {
    TempDir dir;
    std::string in = dir.write("box.obj", boxObj);
    std::string library = dir.write("box.mtl", boxMtl);
    symlink("box.mtl", dir.file("alias.obj").c_str());
    for (const std::string& out : {library, dir.file("alias.obj")}) {
        ProcessResult run = runKivtool({"convert", in, out});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "kivtool: can't write \"" + out + "\": it is the material library \"" + in + "\" reads\n");
    }
    std::string odd = dir.write("m.mtl", std::string("mtllib box.mtl\n") + (boxObj + 15));
    ProcessResult run = runKivtool({"convert", odd, dir.file("m.obj")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kivtool: can't write \"" + odd + "\": it is the model being read, \"" + odd + "\"\n");
    EXPECT_EQ(readFile(in), boxObj);
    EXPECT_EQ(readFile(library), boxMtl);
    EXPECT_EQ(readFile(odd), std::string("mtllib box.mtl\n") + (boxObj + 15));
    EXPECT_EQ(entriesOf(dir.path), (std::vector<std::string>{"alias.obj", "box.mtl", "box.obj", "m.mtl"}));
}

// ---------------------------------------------------------------------------
// Interrupted converts
// ---------------------------------------------------------------------------

// A process id that no process has now: a child's, once it has been waited
// for.
long deadPid() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// The next convert into a directory removes the scratch of converts that
// died, and nothing else: not a live process's, not another name, not a
// file.
TEST(KivtoolReplace, RemovesTheScratchOfDeadConvertsOnly) {
    TempDir dir;
    std::string in = dir.write("box.obj", boxObj);
    dir.write("box.mtl", boxMtl);
    std::string dead = ".kivtool-" + std::to_string(deadPid()) + "-a1B2c3";
    std::string live = ".kivtool-" + std::to_string(getpid()) + "-a1B2c3";
    for (const std::string& name : {dead, live, std::string(".kivtool-x1-a1B2c3"), std::string(".kivtool-a1B2c3")}) {
        mkdir(dir.file(name).c_str(), 0700);
        mkdir(dir.file(name + "/new").c_str(), 0700);
        dir.write(name + "/new/out.obj", "partial");
    }
    std::string file = ".kivtool-" + std::to_string(deadPid()) + "-zzzzzz";
    dir.write(file, "a file of that name");
    ProcessResult run = runKivtool({"convert", in, dir.file("out.obj")});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> expected{
        ".kivtool-a1B2c3", ".kivtool-x1-a1B2c3", file, live, "box.mtl", "box.obj", "out.mtl", "out.obj"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entriesOf(dir.path), expected);
}

// A model big enough that the write takes a while.
std::string bigModel() {
    std::string text = "mtllib big.mtl\nusemtl red\n";
    for (int k = 0; k < 60000; ++k) {
        text += "v " + std::to_string(k) + " " + std::to_string(k % 97) + " 0.25\n";
    }
    for (int k = 1; k + 2 <= 60000; ++k) {
        text += "f " + std::to_string(k) + " " + std::to_string(k + 1) + " " + std::to_string(k + 2) + "\n";
    }
    return text;
}

// How the child starts with SIGHUP: as usual, blocked, or ignored (nohup).
enum HangUp { HUP_DEFAULT, HUP_BLOCKED, HUP_IGNORED };

pid_t startKivtool(const std::vector<std::string>& arguments, HangUp hangUp = HUP_DEFAULT) {
    pid_t child = fork();
    if (child == 0) {
        if (hangUp == HUP_IGNORED) signal(SIGHUP, SIG_IGN);
        if (hangUp == HUP_BLOCKED) {
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, SIGHUP);
            sigprocmask(SIG_BLOCK, &set, nullptr);
        }
        int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, STDOUT_FILENO);
        dup2(nothing, STDERR_FILENO);
        std::vector<char*> words{const_cast<char*>(KIVTOOL_BINARY)};
        for (const std::string& word : arguments) words.push_back(const_cast<char*>(word.c_str()));
        words.push_back(nullptr);
        execv(words[0], words.data());
        _exit(127);
    }
    return child;
}

bool hasScratch(const std::string& directory) {
    for (const std::string& name : entriesOf(directory)) {
        if (name.rfind(".kivtool-", 0) == 0) return true;
    }
    return false;
}

// A hang-up that the process was started ignoring or blocking does not end
// a convert: the tool takes the signals only while they would end it.
TEST(KivtoolReplace, AHangUpIgnoredOrBlockedStaysSo) {
    TempDir dir;
    std::string in = dir.write("big.obj", bigModel());
    dir.write("big.mtl", "newmtl red\nKd 1 0 0\n");
    for (HangUp hangUp : {HUP_BLOCKED, HUP_IGNORED}) {
        SCOPED_TRACE(hangUp == HUP_BLOCKED ? "blocked" : "ignored");
        pid_t child = startKivtool({"convert", in, dir.file("out.obj"), "--normals", "30"}, hangUp);
        for (int k = 0; k < 40; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            kill(child, SIGHUP);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_FALSE(hasScratch(dir.path));
    }
}

// Converts killed at random moments: with TERM, INT or HUP the scratch goes
// at once and the two files are both old or both new; after kill -9 the
// next convert removes the scratch, and each file is old or new, never
// part of one (the one mixed state: the new library beside the old model).
TEST(KivtoolReplace, KilledConvertsLeaveWholeFilesAndNoScratch) {
    TempDir source;
    std::string in = source.write("big.obj", bigModel());
    source.write("big.mtl", "newmtl red\nKd 1 0 0\n");
    TempDir reference;
    ProcessResult made = runKivtool({"convert", in, reference.file("out.obj"), "--normals", "30"});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string newModel = readFile(reference.file("out.obj"));
    const std::string newLibrary = readFile(reference.file("out.mtl"));
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(runKivtool({"convert", in, reference.file("again.obj"), "--normals", "30"}).status, 0);
    long runMicroseconds = static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());

    const int signals[] = {SIGKILL, SIGTERM, SIGINT, SIGHUP};
    std::mt19937 random(20);
    std::uniform_int_distribution<long> moment(0, runMicroseconds);
    // At least 24 kills, of which 12 or more land while the convert runs; a
    // busy machine that lets more finish first gets more tries.
    int cut = 0;
    for (int attempt = 0; attempt < 24 || (cut < 12 && attempt < 96); ++attempt) {
        int signal = signals[attempt % 4];
        SCOPED_TRACE("attempt " + std::to_string(attempt) + ", signal " + std::to_string(signal));
        TempDir dir;
        std::string out = dir.write("out.obj", oldModel);
        dir.write("out.mtl", "# old\n");
        pid_t child = startKivtool({"convert", in, out, "--normals", "30"});
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        kill(child, signal);
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFSIGNALED(status)) ++cut;
        std::string model = readFile(out);
        std::string library = readFile(dir.file("out.mtl"));
        EXPECT_TRUE(model == oldModel || model == newModel);
        EXPECT_TRUE(library == "# old\n" || library == newLibrary);
        if (signal != SIGKILL) {
            EXPECT_EQ(model == oldModel, library == "# old\n");
            EXPECT_FALSE(hasScratch(dir.path));
        }
        ASSERT_EQ(runKivtool({"convert", in, out, "--normals", "30"}).status, 0);
        EXPECT_FALSE(hasScratch(dir.path));
        EXPECT_EQ(readFile(out), newModel);
    }
    EXPECT_GE(cut, 12);
}

}  // namespace
#endif
