// Allocations that fail and counts that would pass 32 bits. Each operation
// that allocates runs in a child process whose heap cannot give it what it
// asks for, and ends the documented way: the exiting entry points with their
// message on standard error and status 1, the checked ones with the message
// in their KivError (and, as the sanitizer build checks, nothing left
// allocated), the PPM reader with its message and null.
//
// The child's limit: in the plain build, an address-space limit of what the
// child has mapped plus HEADROOM_MB. AddressSanitizer reserves terabytes of
// shadow memory and cannot run under such a limit; its build starts each
// child afresh with an allocator that refuses any one block of HEADROOM_MB
// or more and returns null for it. Every case asks for one block well above
// that, after blocks that together stay well below it, so the same block
// fails in both builds.
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz/model_compare.h"
#include "kiv/allocate.h"
#include "kiv/obj_pipeline.h"
#include "kiv/test_support.h"

// The memory limits need fork() and an address-space limit (setrlimit).
#ifndef _WIN32
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define KIV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIV_TEST_ASAN 1
#endif
#endif
#ifdef KIV_TEST_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr size_t HEADROOM_MB = 128;

// The inputs on disk.
constexpr unsigned int FACE_CORNERS = 10000000;  // one face: 9,999,998 triangles, 400 MB of records
constexpr unsigned int LIBRARY_MATERIALS = 2000000;
constexpr unsigned int PPM_SIDE = 10000;  // 300 MB of pixels

// In the child, before the operation: no block of HEADROOM_MB more can be had.
void limitMemory() {
#ifndef KIV_TEST_ASAN
    long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    ASSERT_NE(statm, nullptr);
    ASSERT_EQ(std::fscanf(statm, "%ld", &pages), 1);
    std::fclose(statm);
    rlim_t mapped = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    rlimit limit{mapped + (HEADROOM_MB << 20), mapped + (HEADROOM_MB << 20)};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
#endif
}

// Whether this system holds a child to the limit limitMemory() sets: an
// emulator such as qemu-user accepts the limit and ignores it.
bool addressSpaceLimitsHold() {
#ifdef KIV_TEST_ASAN
    return true;
#else
    static const bool hold = [] {
        pid_t child = fork();
        if (child == 0) {
            limitMemory();
            void* volatile block = std::malloc(2 * (HEADROOM_MB << 20));
            _exit(block ? 1 : 0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    return hold;
#endif
}

#define SKIP_UNLESS_ADDRESS_SPACE_LIMITS_HOLD() \
    if (!addressSpaceLimitsHold())              \
    GTEST_SKIP() << "address-space limits are not applied here (qemu-user accepts RLIMIT_AS and ignores it)"

// The death tests' children get the sanitizer build's allocator limit; the
// plain build's children set their own limit. Either way each child starts
// afresh ("threadsafe" style): a forked child would inherit the heap that
// the tests before it left, whose free blocks, already mapped, a limit on
// the address space does not count.
struct LimitedChildren {
    std::string saved;
    bool had = false;
    std::string style;
    LimitedChildren() {
        style = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
#ifdef KIV_TEST_ASAN
        const char* options = std::getenv("ASAN_OPTIONS");
        had = options != nullptr;
        if (had) saved = options;
        std::string limited = saved + (saved.empty() ? "" : ":") +
                              "allocator_may_return_null=1:max_allocation_size_mb=" + std::to_string(HEADROOM_MB);
        setenv("ASAN_OPTIONS", limited.c_str(), 1);
#endif
    }
    ~LimitedChildren() {
        GTEST_FLAG_SET(death_test_style, style);
#ifdef KIV_TEST_ASAN
        if (had)
            setenv("ASAN_OPTIONS", saved.c_str(), 1);
        else
            unsetenv("ASAN_OPTIONS");
#endif
    }
};

// The end of a child that called a checked entry point: status 0 when it
// failed with its message. The sanitizer build also requires that the
// failed call left nothing allocated.
[[noreturn]] void endChecked(bool failed, const KivError& error) {
    bool leaked = false;
#ifdef KIV_TEST_ASAN
    leaked = __lsan_do_recoverable_leak_check() != 0;
#endif
    std::fputs(failed ? error.message : "the operation did not fail\n", stderr);
    if (leaked) std::fputs("memory left allocated\n", stderr);
    std::fflush(stderr);
    _exit(failed && !leaked ? 0 : 2);
}

// Large inputs on disk, made by the test. A death test's child in the
// sanitizer build runs the test again from its start; it takes the parent's
// files, named in the environment, instead of making its own.
struct LargeInputs {
    std::unique_ptr<TempDir> made;
    std::string path;
    LargeInputs() {
        if (const char* parents = std::getenv("KIV_LARGE_INPUTS")) {
            path = parents;
            return;
        }
        made = std::make_unique<TempDir>();
        const TempDir& dir = *made;
        path = dir.path;
        std::ofstream face(dir.file("face.obj"), std::ios::binary);
        std::string corners;
        for (unsigned int i = 0; i < 1000; ++i) corners += " 1";
        face << "v 0 0 0\nf";
        for (unsigned int i = 0; i < FACE_CORNERS / 1000; ++i) face << corners;
        face << "\n";
        std::ofstream library(dir.file("many.mtl"), std::ios::binary);
        for (unsigned int i = 0; i < LIBRARY_MATERIALS; ++i) library << "newmtl m\n";
        std::string header = "P6\n" + std::to_string(PPM_SIDE) + " " + std::to_string(PPM_SIDE) + "\n255\n";
        std::string ppm = dir.write("big.ppm", header);
        // The pixels are a hole in the file: nothing to write, a size to promise.
        EXPECT_EQ(truncate(ppm.c_str(), static_cast<off_t>(header.size() + 3ull * PPM_SIDE * PPM_SIDE)), 0);
        setenv("KIV_LARGE_INPUTS", path.c_str(), 1);
    }
    ~LargeInputs() {
        if (made) unsetenv("KIV_LARGE_INPUTS");
    }
    std::string file(const char* name) const { return path + "/" + name; }
};

// Zeroed memory outside the heap for the arrays of a model built in the
// child: it counts towards the address space mapped before the limit, and
// the sanitizer's allocator limit does not apply to it.
template <typename T>
T* mapped(size_t count) {
    void* block =
        mmap(nullptr, count * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return block == MAP_FAILED ? nullptr : static_cast<T*>(block);
}

// The model the child hands to an operation; global, so that the leak check
// at the end of a sanitizer child sees it as reachable.
KivModel* childModel = nullptr;

KivModel* modelWith(unsigned int vertices, unsigned int normals, unsigned int triangles) {
    childModel = static_cast<KivModel*>(std::calloc(1, sizeof(KivModel)));
    childModel->sourcepath = copyString("limits.obj");
    childModel->vertexcount = vertices;
    childModel->vertices = mapped<float>(3 * (static_cast<size_t>(vertices) + 1));
    if (normals) {
        childModel->normalcount = normals;
        childModel->normals = mapped<float>(3 * (static_cast<size_t>(normals) + 1));
    }
    childModel->trianglecount = triangles;
    childModel->triangles = mapped<KivTriangle>(triangles ? triangles : 1);
    return childModel;
}

// An empty model read from `sourcepath`, whose directory its libraries are
// looked up in.
KivModel* modelAt(const std::string& sourcepath) {
    KivModel* model = modelWith(0, 0, 0);
    std::free(model->sourcepath);
    model->sourcepath = copyString(sourcepath.c_str());
    return model;
}

// The readers' entry points, exiting and checked, each in a child that
// cannot have the block it needs: the one face of ten million corners, whose
// triangle records do not fit, and a library of two million materials,
// whose table does not. An exiting one ends with status 1 and its message;
// a checked one returns its failure (endChecked: status 0).
struct EntryPointCase {
    const char* name;
    const char* input;                     // in LargeInputs
    int status;                            // 1 for an exiting entry point, 0 for a checked one
    const char* message;                   // the pattern standard error must hold
    void (*run)(const std::string& path);  // the child's body, limitMemory() included
};

constexpr const char* TRIANGLES_MESSAGE =
    "kivReadOBJ\\(\\) failed: can't allocate 399999920 bytes for the triangles\\.\n";
constexpr const char* MATERIALS_MESSAGE = "kivReadMTL\\(\\) failed: can't allocate [0-9]+ bytes for the materials\\.\n";

const EntryPointCase entryPointCases[] = {
    {"kivReadOBJ", "face.obj", 1, TRIANGLES_MESSAGE,
     [](const std::string& path) {
         limitMemory();
         kivReadOBJ(path.c_str());
     }},
    {"kivReadOBJChecked", "face.obj", 0, TRIANGLES_MESSAGE,
     [](const std::string& path) {
         limitMemory();
         KivError error{};
         KivModel* model = kivReadOBJChecked(path.c_str(), &error);
         endChecked(model == nullptr, error);
     }},
    {"kivParseOBJ", "face.obj", 0, TRIANGLES_MESSAGE,
     [](const std::string& path) {
         std::string text = readFile(path);
         limitMemory();
         KivError error{};
         KivModel* model = kivParseOBJ(text.data(), text.size(), path.c_str(), &error);
         endChecked(model == nullptr, error);
     }},
    // A model whose file would be host.obj, beside many.mtl.
    {"kivReadMTL", "host.obj", 1, MATERIALS_MESSAGE,
     [](const std::string& path) {
         KivModel* model = modelAt(path);
         limitMemory();
         kivReadMTL(model, "many.mtl");
     }},
    {"kivReadMTLChecked", "host.obj", 0, MATERIALS_MESSAGE,
     [](const std::string& path) {
         KivModel* model = modelAt(path);
         limitMemory();
         KivError error{};
         bool read = kivReadMTLChecked(model, "many.mtl", &error);
         endChecked(!read && model->materials == nullptr, error);
     }},
};

}  // namespace

TEST(MemoryLimits, ReaderEntryPointsReportWhatTheyCannotAllocate) {
    SKIP_UNLESS_ADDRESS_SPACE_LIMITS_HOLD();
    LargeInputs inputs;
    LimitedChildren children;
    for (const EntryPointCase& c : entryPointCases) {
        SCOPED_TRACE(c.name);
        const std::string path = inputs.file(c.input);
        EXPECT_EXIT(c.run(path), testing::ExitedWithCode(c.status), c.message);
    }
}

// A pipe's text is read into a block that grows as the text comes, with no
// size known before: one that does not fit fails the read with the
// allocation message, never with a model of the part that fitted. The
// writer, a child of the child, offers more than any limit lets through
// (comment lines, so that a read that wrongly succeeded would say so at
// once) and ends when the reader closes the pipe.
TEST(MemoryLimits, PipeWhoseTextDoesNotFitFails) {
    SKIP_UNLESS_ADDRESS_SPACE_LIMITS_HOLD();
    LimitedChildren children;
    EXPECT_EXIT(
        {
            int ends[2];
            if (pipe(ends) != 0) _exit(3);
            const pid_t writer = fork();
            if (writer == 0) {
                close(ends[0]);
                std::string block;  // 1 MiB of comment lines, 1 GiB in all
                for (int i = 0; i < 16384; ++i) block += std::string(63, '#') + "\n";
                for (int i = 0; i < 1024; ++i)
                    if (write(ends[1], block.data(), block.size()) != static_cast<ssize_t>(block.size())) break;
                _exit(0);
            }
            close(ends[1]);
            const std::string path = "/dev/fd/" + std::to_string(ends[0]);
            limitMemory();
            KivError error{};
            KivModel* model = kivReadOBJChecked(path.c_str(), &error);
            close(ends[0]);
            kill(writer, SIGKILL);
            waitpid(writer, nullptr, 0);
            endChecked(model == nullptr, error);
        },
        testing::ExitedWithCode(0), "kivReadOBJ\\(\\) failed: can't allocate [0-9]+ bytes for the file's text\\.\n");
}

// The PPM reader keeps its way of failing: the message on standard error and
// null, the sizes untouched.
TEST(MemoryLimits, PPMReaderReportsThePixels) {
    SKIP_UNLESS_ADDRESS_SPACE_LIMITS_HOLD();
    LargeInputs inputs;
    LimitedChildren children;
    const std::string path = inputs.file("big.ppm");
    EXPECT_EXIT(
        {
            limitMemory();
            int width = -1;
            int height = -1;
            unsigned char* pixels = kivReadPPM(path.c_str(), &width, &height);
            _exit(pixels == nullptr && width == -1 && height == -1 ? 0 : 2);
        },
        testing::ExitedWithCode(0),
        "kivReadPPM\\(\\) failed: can't allocate 300000000 bytes for the pixels of \".*big.ppm\"\\.\n");
}

// The operations on a model in memory, each with an array just too large.
TEST(MemoryLimits, ModelOperationsEndWithTheirOwnNames) {
    SKIP_UNLESS_ADDRESS_SPACE_LIMITS_HOLD();
    LimitedChildren children;
    struct Case {
        const char* message;
        unsigned int vertices, normals, triangles;
        void (*operation)(KivModel* model);
    } cases[] = {
        {"kivFacetNormals\\(\\) failed: can't allocate 144000012 bytes for the facet normals\\.\n", 3, 0, 12000000,
         [](KivModel* model) { kivFacetNormals(model); }},
        {"kivVertexNormals\\(\\) failed: can't allocate [0-9]+ bytes for the vertices' smoothing\\.\n", 10000000, 0, 0,
         [](KivModel* model) { kivVertexNormals(model, 90.0f); }},
        {"kivPlanarTexCoords\\(\\) failed: can't allocate 160000008 bytes for the texture coordinates\\.\n", 20000000,
         0, 0, [](KivModel* model) { kivPlanarTexCoords(model); }},
        {"kivSphereMapTexCoords\\(\\) failed: can't allocate 160000008 bytes for the texture coordinates\\.\n", 1,
         20000000, 0, [](KivModel* model) { kivSphereMapTexCoords(model); }},
        {"kivWeldVertices\\(\\) failed: can't allocate 144000012 bytes for the distinct vectors\\.\n", 12000000, 0, 0,
         [](KivModel* model) { kivWeldVertices(model, 0.001f); }},
        {"kivUniqueVectors\\(\\) failed: can't allocate 144000012 bytes for the distinct vectors\\.\n", 12000000, 0, 0,
         [](KivModel* model) {
             unsigned int count = model->vertexcount;
             kivUniqueVectors(model->vertices, &count, 0.001f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EXIT(
            {
                KivModel* model = modelWith(c.vertices, c.normals, c.triangles);
                // Smoothing needs facet normals, of the model's no triangles.
                model->facetnorms = static_cast<float*>(std::calloc(3, sizeof(float)));
                limitMemory();
                c.operation(model);
            },
            testing::ExitedWithCode(1), c.message);
    }
}

#else
TEST(MemoryLimits, NeedForkAndAddressSpaceLimits) {
    GTEST_SKIP() << "no fork() or address-space limits (setrlimit) on Windows";
}
#endif

// A group's count stops before it would wrap: the counting pass fails,
// naming the group, and leaves the count as it was; whether the group's run
// of faces ends at another group or at the end of the text.
TEST(CountLimits, GroupTriangleCountStopsBeforeItWraps) {
    for (const char* text : {"f 1 2 3\nf 1 2 3 4\nf 1 2 3\n", "f 1 2 3 4 5 6\ng other\nf 1 2 3\n"}) {
        SCOPED_TRACE(text);
        KivModel* model = makeModel({}, {});
        model->groups->trianglecount = UINT_MAX - 3;
        KivError error{};
        EXPECT_FALSE(kivFirstPass(model, text, std::strlen(text), &error));
        EXPECT_STREQ(
            error.message,
            "kivReadOBJ() failed: \"memory.obj\" holds more than 4294967295 triangles in group \"default\".\n");
        EXPECT_EQ(kivLookupGroup(model, "default")->trianglecount, UINT_MAX - 3);
        kivDeleteModel(model);
    }
}

// The group list stops before its count would wrap: a new group's g line
// fails the counting pass, and the list stays as it was.
TEST(CountLimits, GroupCountStopsBeforeItWraps) {
    KivModel* model = makeModel({}, {});
    model->groupcount = UINT_MAX;
    const char text[] = "f 1 2 3\ng other\nf 1 2 3\n";
    KivError error{};
    EXPECT_FALSE(kivFirstPass(model, text, sizeof text - 1, &error));
    EXPECT_STREQ(error.message, "kivReadOBJ() failed: more than 4294967295 groups.\n");
    EXPECT_EQ(kivLookupGroup(model, " other"), nullptr);
    EXPECT_EQ(model->groupcount, UINT_MAX);
    kivDeleteModel(model);
}

namespace {

// Blocks refused on purpose through the allocator's test hook: those of
// exactly `refusedBytes` bytes, or those for `refusedWhat`.
size_t refusedBytes = 0;
const char* refusedWhat = nullptr;

bool refuseChosen(size_t bytes, const char* what) {
    return bytes == refusedBytes || (refusedWhat && std::strcmp(what, refusedWhat) == 0);
}

// One parse of `text`, the blocks chosen above refused; its model (null when
// it failed) and what it printed.
struct RefusedRead {
    KivModel* model;
    KivError error;
    std::string out;
};

RefusedRead parseRefusing(const std::string& text, size_t bytes, const char* what) {
    RefusedRead read{nullptr, {}, ""};
    refusedBytes = bytes;
    refusedWhat = what;
    kiv::internal::setRefusalForTests(refuseChosen);
    testing::internal::CaptureStdout();
    read.model = kivParseOBJ(text.data(), text.size(), "refused.obj", &read.error);
    std::fflush(stdout);
    read.out = testing::internal::GetCapturedStdout();
    kiv::internal::setRefusalForTests(nullptr);
    return read;
}

std::string manyFaces() {
    std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    for (int i = 0; i < 20000; ++i) text += "f 1 2 3\n";
    return text;
}

// The face notes that cannot grow end where they are; the read goes on
// without them and gives the model it gives with them.
TEST(MemoryLimits, FaceNotesThatCannotGrowEnd) {
    const std::string text = manyFaces();
    RefusedRead whole = parseRefusing(text, 0, nullptr);
    ASSERT_NE(whole.model, nullptr);
    for (size_t bytes : {size_t{4096}, size_t{8192}, size_t{16384}}) {
        SCOPED_TRACE(bytes);
        RefusedRead read = parseRefusing(text, bytes, nullptr);
        ASSERT_NE(read.model, nullptr) << read.error.message;
        EXPECT_EQ(modelDifference(whole.model, read.model), "");
        EXPECT_EQ(read.out, whole.out);
        kivDeleteModel(read.model);
    }
    kivDeleteModel(whole.model);
}

// A read in chunks that cannot have a block only chunks need reads the text
// as one chunk and gives that read's model, messages and failure. Every read
// needs its deferred lines: without them it fails, in chunks as in one,
// naming the block.
TEST(MemoryLimits, ChunkedReadWithoutItsOwnBlocksReadsAsOneChunk) {
    std::string text = "usemtl nothing\n" + manyFaces();
    for (int i = 0; i < 300; ++i)
        text += "g g" + std::to_string(i % 40) + "\nusemtl m" + std::to_string(i) + "\nf 1 2 3\n";
    const std::string texts[] = {text, text + "f 1 2 4\n"};
    for (const std::string& t : texts) {
        RefusedRead whole = parseRefusing(t, 0, nullptr);
        for (const char* what : {"the chunks", "the face notes", "the shares", "the filling tasks", "the tasks' groups",
                                 "the groups' slices"}) {
            SCOPED_TRACE(what);
            kiv::internal::setChunksForTests(4096, 3);
            RefusedRead read = parseRefusing(t, 0, what);
            kiv::internal::setChunksForTests(0, 0);
            EXPECT_EQ(read.out, whole.out);
            ASSERT_EQ(!read.model, !whole.model) << read.error.message;
            if (read.model) {
                EXPECT_EQ(modelDifference(whole.model, read.model), "");
                kivDeleteModel(read.model);
            } else {
                EXPECT_STREQ(read.error.message, whole.error.message);
            }
        }
        if (whole.model) kivDeleteModel(whole.model);
    }
    for (const char* what : {"the deferred lines", "the deferred lines' names"})
        for (unsigned int threads : {1u, 3u}) {
            SCOPED_TRACE(std::string(what) + " on " + std::to_string(threads));
            kiv::internal::setChunksForTests(threads > 1 ? 4096 : 0, threads);
            RefusedRead read = parseRefusing(text, 0, what);
            kiv::internal::setChunksForTests(0, 0);
            EXPECT_EQ(read.model, nullptr);
            EXPECT_EQ(read.out, "");
            const std::string message = read.error.message;
            EXPECT_EQ(message.rfind("kivReadOBJ() failed: can't allocate ", 0), 0u) << message;
            EXPECT_EQ(message.substr(message.find(" bytes for ") + 11), std::string(what) + ".\n");
        }
}

}  // namespace
