// The message channel: every text the library prints reaches the handler
// set with kivSetMessageHandler, with its kind and stream, and then nothing
// reaches the process's standard output or standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "kiv/allocate.h"
#include "kiv/test_support.h"

namespace {

// Owns a copy of its text, so a collected message can still be compared after the call that sent
// it has ended. Equality takes kind, stream and text together, so the right text on the wrong
// stream counts as a difference.
struct Message {
    int kind;
    int stream;
    std::string text;
    bool operator==(const Message& other) const {
        return kind == other.kind && stream == other.stream && text == other.text;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Message's own namespace.
// Without it a failed comparison would show the structs as raw bytes.
void PrintTo(const Message& m, std::ostream* out) {
    *out << "{kind " << m.kind << ", stream " << m.stream << ", \"" << m.text << "\"}";
}

struct Collected {
    std::vector<Message> messages;
    std::thread::id thread;  // the thread the last message came on
};

// `user` must point to a Collected that lives as long as the handler is set. The push takes no
// lock, so this handler suits tests whose messages come one at a time; concurrent senders need the
// atomic counters further down.
void collect(const KivMessage* message, void* user) {
    Collected* collected = static_cast<Collected*>(user);
    collected->messages.push_back({message->kind, message->stream, message->text});
    collected->thread = std::this_thread::get_id();
}

// Descriptors 1 and 2 go to files while one of these lives; the files'
// contents are kept when it ends.
struct StreamsToFiles {
    // A reference, used again when finish() reads the files back, so the directory must be
    // declared before this object and outlive it.
    const TempDir& dir;
    int saved[2];
    std::string written[2];
    explicit StreamsToFiles(const TempDir& where) : dir(where) {
        // Text still in the stdio buffers belongs to the time before the switch. Unflushed, it
        // would come out later into the files and look like output of the operation under test.
        std::fflush(stdout);
        std::fflush(stderr);
        for (int d = 0; d < 2; ++d) {
            // Index 0 stands for descriptor 1 and index 1 for descriptor 2, hence d + 1 here and
            // in the file names fd1 and fd2.
            saved[d] = dup(d + 1);
            int file = open(dir.file("fd" + std::to_string(d + 1)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(file, d + 1);
            close(file);
        }
    }
    ~StreamsToFiles() { finish(); }
    void finish() {
        // A saved descriptor of -1 marks the streams as already restored, so the destructor's call
        // after an explicit finish() does nothing and `written` keeps its contents.
        if (saved[0] < 0) return;
        // This flush must come before dup2 restores the descriptors: buffered output would
        // otherwise go to the real streams and be absent from `written`.
        std::fflush(stdout);
        std::fflush(stderr);
        for (int d = 0; d < 2; ++d) {
            dup2(saved[d], d + 1);
            close(saved[d]);
            saved[d] = -1;
            written[d] = readFile(dir.file("fd" + std::to_string(d + 1)));
        }
    }
};

// `text` with every "DIR" replaced by the directory's path.
std::string inDir(std::string text, const TempDir& dir) {
    // The search resumes after the inserted path, not at its start. A directory whose own path
    // contains "DIR" would otherwise be expanded again and again without end.
    for (size_t at = text.find("DIR"); at != std::string::npos; at = text.find("DIR", at + dir.path.size()))
        text.replace(at, 3, dir.path);
    return text;
}

const std::string TRIANGLE = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

// Writes `text` into the directory and reads it through the checked entry point, so a failure
// becomes a test failure with its message instead of ending the process. The caller owns the model
// and deletes it.
KivModel* readQuietly(const TempDir& dir, const std::string& name, const std::string& text) {
    KivError error{};
    KivModel* model = kivReadOBJChecked(dir.write(name, text).c_str(), &error);
    EXPECT_NE(nullptr, model) << error.message;
    return model;
}

void writeModel(const TempDir& dir, KivModel* model, unsigned int mode) {
    KivError error{};
    EXPECT_TRUE(kivWriteOBJChecked(model, dir.file("out.obj").c_str(), mode, &error)) << error.message;
}

// An empty `text` selects a file name that is not written here, which gives the case of a file
// that cannot be opened. Any other text is written first and must still be refused with null.
void readPPM(const TempDir& dir, const std::string& text) {
    int width = 0, height = 0;
    const std::string path = text.empty() ? dir.file("missing.ppm") : dir.write("image.ppm", text);
    EXPECT_EQ(nullptr, kivReadPPM(path.c_str(), &width, &height));
}

// `messages` is the complete list in order of sending, not a subset: an extra, missing or
// reordered message fails the row, and an empty list demands silence.
struct Operation {
    const char* name;
    std::function<void(const TempDir&)> call;
    std::vector<Message> messages;  // "DIR" stands for the directory's path
};

// Must stay above the table: the table's initializers read this string, and objects in one source
// file are initialized in the order they are defined.
const std::string BAD_WRITE = "kivWriteOBJ() warning: ";

const Operation operations[] = {
    {"unknown material",
     [](const TempDir&) {
         KivModel* model = makeModel({{0, 0, 0}}, {});
         // An unknown name is not an error to the caller: the result is index 0, and the notice is
         // the sign that nothing was found.
         EXPECT_EQ(0u, kivFindMaterial(model, "brass"));
         kivDeleteModel(model);
     },
     {{KIV_NOTICE, 1, "kivFindMaterial():  can't find material \"brass\".\n"}}},
    {"unknown material while reading",
     [](const TempDir& dir) { kivDeleteModel(readQuietly(dir, "a.obj", TRIANGLE + "usemtl brass\nf 1 2 3\n")); },
     {{KIV_NOTICE, 1, "kivFindMaterial():  can't find material \"brass\".\n"}}},
    {"dropped texture coordinates and normals",
     [](const TempDir& dir) {
         kivDeleteModel(
             readQuietly(dir, "a.obj", TRIANGLE + "vt 0 0\nf 1/1 2/1 3/1\nf 1/4 2/1 3/1\nf 1//2 2//2 3//2\n"));
     },
     {{KIV_WARNING, 1,
       "kivReadOBJ() warning: \"DIR/a.obj\": texture coordinates dropped from 1 face, normals from 1 face (index 0 "
       "or out of range), the first on line 6.\n"}}},
    {"writing a mode a bare model lacks",
     [](const TempDir& dir) {
         KivModel* model = makeModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}});
         // The model has only vertices and a triangle, so each of the five modes lacks its data.
         // The write still succeeds, with one warning per mode.
         writeModel(dir, model, KIV_FLAT | KIV_SMOOTH | KIV_TEXTURE | KIV_COLOR | KIV_MATERIAL);
         kivDeleteModel(model);
     },
     {{KIV_WARNING, 1, BAD_WRITE + "flat normal output requested with no facet normals defined.\n"},
      {KIV_WARNING, 1, BAD_WRITE + "smooth normal output requested with no normals defined.\n"},
      {KIV_WARNING, 1, BAD_WRITE + "texture coordinate output requested with no texture coordinates defined.\n"},
      {KIV_WARNING, 1, BAD_WRITE + "color output requested with no colors (materials) defined.\n"},
      {KIV_WARNING, 1, BAD_WRITE + "material output requested with no materials defined.\n"}}},
    {"writing two modes that exclude each other",
     [](const TempDir& dir) {
         // The library must be on disk before the model is read, since the mtllib line looks for
         // it then. It gives the model a material, so the write below finds the data for both
         // color and material output.
         dir.write("a.mtl", "newmtl brass\nKd 1 0.5 0\n");
         KivModel* model = readQuietly(dir, "a.obj", "mtllib a.mtl\n" + TRIANGLE + "vn 0 0 1\nf 1//1 2//1 3//1\n");
         // Supplies the facet normals that flat output needs; the file's vn supplies the smooth
         // ones. With both present, the warnings are about the clash of modes and not about
         // missing data.
         kivFacetNormals(model);
         writeModel(dir, model, KIV_FLAT | KIV_SMOOTH | KIV_COLOR | KIV_MATERIAL);
         kivDeleteModel(model);
     },
     {{KIV_WARNING, 1, BAD_WRITE + "flat normal output requested and smooth normal output requested (using smooth).\n"},
      {KIV_WARNING, 1, BAD_WRITE + "color and material output requested outputting only materials.\n"}}},
    {"vertex without a triangle",
     [](const TempDir&) {
         // The fourth vertex is in no triangle and is the one the warning is about. Facet normals
         // are computed first because the smoothing works from them.
         KivModel* model = makeModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {{1, 2, 3}});
         kivFacetNormals(model);
         kivVertexNormals(model, 90);
         kivDeleteModel(model);
     },
     {{KIV_WARNING, 2, "kivVertexNormals(): vertex w/o a triangle\n"}}},
    {"PPM file that cannot be opened",
     [](const TempDir& dir) { readPPM(dir, ""); },
     {{KIV_FAILURE, 2, "DIR/missing.ppm: No such file or directory\n"}}},
    {"PPM without its magic",
     [](const TempDir& dir) { readPPM(dir, "P3\n1 1 255\n"); },
     {{KIV_FAILURE, 2, "DIR/image.ppm: Not a raw PPM file\n"}}},
    {"PPM header cut short",
     [](const TempDir& dir) { readPPM(dir, "P6\n1 1\n"); },
     {{KIV_FAILURE, 2, "DIR/image.ppm: PPM header ends before width, height and maxval\n"}}},
    {"PPM header line too long",
     [](const TempDir& dir) { readPPM(dir, "P6\n1 1" + std::string(80, ' ') + "255\n"); },
     {{KIV_FAILURE, 2, "DIR/image.ppm: PPM header line too long\n"}}},
    {"PPM header line without a number",
     [](const TempDir& dir) { readPPM(dir, "P6\nwide\n"); },
     {{KIV_FAILURE, 2, "DIR/image.ppm: PPM header line without a number\n"}}},
    {"PPM of no pixels",
     [](const TempDir& dir) { readPPM(dir, "P6\n0 1 255\n"); },
     {{KIV_FAILURE, 2, "DIR/image.ppm: Bad PPM image size\n"}}},
    {"PPM of two-byte samples",
     [](const TempDir& dir) { readPPM(dir, "P6\n1 1 65535\n123456"); },
     {{KIV_FAILURE, 2, "DIR/image.ppm: Unsupported PPM maxval\n"}}},
    {"PPM pixels cut short",
     [](const TempDir& dir) { readPPM(dir, "P6\n2 1 255\n12345"); },
     {{KIV_FAILURE, 2, "DIR/image.ppm: PPM pixel data ends early\n"}}},
    {"no room for a PPM's pixels",
     [](const TempDir& dir) {
         // Refuses just the blocks whose description mentions pixels, so the rest of the read can
         // allocate. The image is 2 by 1 with three bytes a pixel, which gives the 6 bytes in the
         // message, and the file holds all six, so the refusal alone causes the failure.
         kiv::internal::setRefusalForTests(
             [](size_t, const char* what) { return std::strstr(what, "pixels") != nullptr; });
         readPPM(dir, "P6\n2 1 255\n123456");
         // The refusal is global to the library and would otherwise still be in force for the rows
         // that follow.
         kiv::internal::setRefusalForTests(nullptr);
     },
     {{KIV_FAILURE, 2, "kivReadPPM() failed: can't allocate 6 bytes for the pixels of \"DIR/image.ppm\".\n"}}},
    {"failure of a checked entry point",
     [](const TempDir& dir) {
         KivError error{};
         // A checked entry point reports through its KivError alone, so the row expects no message
         // at the handler although the call fails.
         EXPECT_EQ(nullptr, kivReadOBJChecked(dir.file("missing.obj").c_str(), &error));
         EXPECT_NE(0u, std::strlen(error.message));
     },
     {}},
};

TEST(Messages, EveryMessageReachesTheHandlerAndNothingTheStreams) {
    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.name);
        TempDir dir;
        Collected collected;
        StreamsToFiles streams(dir);
        kivSetMessageHandler(collect, &collected);
        operation.call(dir);
        kivSetMessageHandler(nullptr, nullptr);
        // Restores the streams before the checks, so that their failure reports reach the real
        // output, and fills `written`, which the last two checks read.
        streams.finish();

        std::vector<Message> expected = operation.messages;
        // Works on a copy because the table is constant and each row runs in a fresh directory
        // with its own path.
        for (Message& m : expected) m.text = inDir(m.text, dir);
        EXPECT_EQ(expected, collected.messages);
        EXPECT_EQ("", streams.written[0]);
        EXPECT_EQ("", streams.written[1]);
    }
}

TEST(Messages, NullRestoresTheDefaultHandler) {
    Collected collected;
    kivSetMessageHandler(collect, &collected);
    // A null handler restores the default even with a user pointer beside it: the notice must
    // appear on standard output and `collected` must stay empty.
    kivSetMessageHandler(nullptr, &collected);
    KivModel* model = makeModel({{0, 0, 0}}, {});
    testing::internal::CaptureStdout();
    kivFindMaterial(model, "brass");
    EXPECT_EQ("kivFindMaterial():  can't find material \"brass\".\n", testing::internal::GetCapturedStdout());
    EXPECT_TRUE(collected.messages.empty());
    kivDeleteModel(model);
}

// An entry point that ends the process hands its failure to the handler
// first. The child process writes what its handler got to a file and sends
// its descriptors 1 and 2 to files; the parent reads them after the exit.
struct Ending {
    const char* name;
    std::function<void(const TempDir&)> call;
    Message failure;
    bool aborts;  // a broken precondition aborts; the others exit with status 1
};

// Opens, appends and closes within one statement, so the text is in the file before control
// returns to the library, which may abort at once. Appending keeps a second message visible
// instead of letting it replace the first.
void recordToFile(const KivMessage* message, void* user) {
    const TempDir& dir = *static_cast<const TempDir*>(user);
    std::ofstream(dir.file("handled"), std::ios::binary | std::ios::app)
        << message->kind << ' ' << message->stream << ' ' << message->text;
}

// Runs in the child only, so the descriptors are never put back. `dir` must be the parent's own
// directory, because the parent reads fd1, fd2 and the handler's file from it.
void endInChild(const TempDir& dir, const std::function<void(const TempDir&)>& call) {
    for (int d = 1; d <= 2; ++d) {
        int file = open(dir.file("fd" + std::to_string(d)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, d);
        close(file);
    }
    kivSetMessageHandler(recordToFile, const_cast<TempDir*>(&dir));
    call(dir);
}

const Ending endings[] = {
    {"unreadable file",
     [](const TempDir& dir) { kivReadOBJ(dir.file("missing.obj").c_str()); },
     {KIV_FAILURE, 2, "kivReadOBJ() failed: can't open data file \"DIR/missing.obj\".\n"},
     false},
    {"unknown token",
     [](const TempDir& dir) { kivReadOBJ(dir.write("a.obj", TRIANGLE + "f 1 2 3\nvz 1\n").c_str()); },
     {KIV_FAILURE, 1, "kivFirstPass(): Unknown token \"vz\".\n"},
     false},
    {"broken precondition",
     [](const TempDir&) { kivFacetNormals(nullptr); },
     {KIV_FAILURE, 2, "SOURCE:LINE: kivFacetNormals: precondition `model' failed.\n"},
     true},
};

TEST(MessagesDeathTest, AnEndingFailureReachesTheHandlerBeforeTheProcessEnds) {
#ifdef _WIN32
    GTEST_SKIP() << "a death test's child on Windows is a fresh process with a directory of its own, and this test "
                    "reads the files the child wrote into the parent's";
#endif
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        TempDir dir;
        if (ending.aborts) {
            // The pattern is empty because the child's standard error goes to a file, leaving
            // nothing here to match; the contents of that file are checked below.
            EXPECT_EXIT(endInChild(dir, ending.call), endedByAbort, "");
        } else {
            EXPECT_EXIT(endInChild(dir, ending.call), testing::ExitedWithCode(1), "");
        }
        // A precondition names the source file and line it sits on.
        const std::string handled = std::regex_replace(readFile(dir.file("handled")),
                                                       std::regex("[^ ]*kiv/normals\\.cpp:[0-9]+:"), "SOURCE:LINE:");
        const Message& f = ending.failure;
        // Rebuilds the exact form recordToFile writes, kind, stream and text separated by single
        // spaces, so the whole file must equal one message.
        EXPECT_EQ(std::to_string(f.kind) + " " + std::to_string(f.stream) + " " + inDir(f.text, dir), handled);
        EXPECT_EQ("", readFile(dir.file("fd1")));
        // Under qemu-user the emulator itself says on the same descriptor
        // which signal ended its guest; that line is not the library's.
        EXPECT_EQ(
            "", std::regex_replace(readFile(dir.file("fd2")), std::regex("qemu: uncaught target signal[^\n]*\n"), ""));
    }
}

// A read of a text large enough for several threads hands its messages to
// the handler on the calling thread, in file order.
TEST(Messages, ChunkedReadDeliversOnTheCallingThread) {
    TempDir dir;
    std::string text = "usemtl first\n" + TRIANGLE;
    const std::string face = "f 1 2 3\n";
    while (text.size() < 12u << 20) text += face;
    // No texture coordinate is defined, so index 9 is out of range. Placed on the last line, with
    // a second unknown material just before it, it puts messages at both ends of the text, over 12
    // MiB apart.
    text += "usemtl second\nf 1/9 2 3\n";
    const std::string path = dir.write("big.obj", text);

    const char* before = std::getenv("KIV_THREADS");
    // Copied because setting the variable may invalidate the pointer getenv returned. `before` is
    // afterwards only tested for null, which tells an unset variable from an empty one.
    const std::string saved = before ? before : "";
    setEnvironment("KIV_THREADS", "4");
    Collected collected;
    kivSetMessageHandler(collect, &collected);
    KivError error{};
    KivModel* model = kivReadOBJChecked(path.c_str(), &error);
    kivSetMessageHandler(nullptr, nullptr);
    // The environment is restored before the ASSERT below, which leaves the test on failure and
    // would let the setting reach later tests.
    if (before) {
        setEnvironment("KIV_THREADS", saved.c_str());
    } else {
        setEnvironment("KIV_THREADS", nullptr);
    }
    ASSERT_NE(nullptr, model) << error.message;
    // The text ends with a newline, so the number of newlines is the number of its last line,
    // where the faulty face is: "a\nb\n" has two and its last line is 2.
    const auto lastline = std::count(text.begin(), text.end(), '\n');
    const std::vector<Message> expected = {
        {KIV_NOTICE, 1, "kivFindMaterial():  can't find material \"first\".\n"},
        {KIV_NOTICE, 1, "kivFindMaterial():  can't find material \"second\".\n"},
        {KIV_WARNING, 1,
         "kivReadOBJ() warning: \"" + path +
             "\": texture coordinates dropped from 1 face, normals from 0 faces (index 0 or out of range), the first "
             "on line " +
             std::to_string(lastline) + ".\n"},
    };
    EXPECT_EQ(expected, collected.messages);
    EXPECT_EQ(std::this_thread::get_id(), collected.thread);
    kivDeleteModel(model);
}

// While threads send messages, another sets and restores handlers: each
// message reaches one handler whole, with that handler's own user pointer.
struct Counter {
    // Tells which handler the counter belongs to. Each handler compares it with its own number, so
    // a function called with the other's user pointer is counted as a stranger.
    int id;
    // Atomic because the four senders can be inside the same handler at once; plain increments
    // could be lost and spoil the total.
    std::atomic<int> messages{0};
    std::atomic<int> strangers{0};  // messages that came with the other handler's user
};

void countFirst(const KivMessage*, void* user) {
    Counter* counter = static_cast<Counter*>(user);
    if (counter->id != 1) counter->strangers++;
    counter->messages++;
}

void countSecond(const KivMessage*, void* user) {
    Counter* counter = static_cast<Counter*>(user);
    if (counter->id != 2) counter->strangers++;
    counter->messages++;
}

TEST(Messages, HandlerChangesWhileOtherThreadsSend) {
    Counter first{1}, second{2};
    // Set before any sender starts, so that no message can go to the default handler and be
    // missing from the total.
    kivSetMessageHandler(countFirst, &first);
    KivModel* model = makeModel({{0, 0, 0}}, {});
    std::atomic<bool> done{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&] {
            // The model has no material of this name, so each call sends one notice: four threads
            // of 2000 calls give the 8000 expected below.
            for (int i = 0; i < 2000; ++i) kivFindMaterial(model, "none");
        });
    }
    std::thread setter([&] {
        // The first turn installs the second handler, then the two alternate. `done` ends the loop
        // early once the senders have finished, as further changes would test nothing.
        for (int i = 0; i < 2000 && !done; ++i) {
            if (i % 2) {
                kivSetMessageHandler(countFirst, &first);
            } else {
                kivSetMessageHandler(countSecond, &second);
            }
        }
    });
    for (std::thread& sender : senders) sender.join();
    done = true;
    // The setter must have ended before the handler is cleared; a late turn could install a
    // pointer to a counter that is about to go out of scope.
    setter.join();
    kivSetMessageHandler(nullptr, nullptr);
    // How the messages split between the handlers depends on timing, so only the sum is fixed. A
    // lost message would lower it and a doubled one raise it.
    EXPECT_EQ(8000, first.messages + second.messages);
    EXPECT_EQ(0, first.strangers + second.strangers);
    kivDeleteModel(model);
}

}  // namespace
