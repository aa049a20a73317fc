// kivtool convert as a real process: each operation's output read back and
// compared with the same operations done by the library here, the fixed
// order and --stats, and writes that fail leaving the old files as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "kiv/test_support.h"
#include "kivtool/run_process.h"

using nlohmann::json;

namespace {

std::string modelPath(const char* name) { return std::string(TARNOWEL_MODELS_DIR) + "/" + name; }

KivModel* readQuietly(const std::string& path) {
    KivError error{};
    KivModel* model = kivReadOBJChecked(path.c_str(), &error);
    EXPECT_NE(model, nullptr) << path << ": " << error.message;
    return model;
}

// Copies a model file and its library into `dir`; returns the copy's path.
std::string copyModel(const TempDir& dir, const char* name, const char* library) {
    dir.write(library, readFile(modelPath(library)));
    return dir.write(name, readFile(modelPath(name)));
}

// A triangle as the file shows it: its vertex numbers and the positions,
// normals and texture coordinates at its corners. A model with facet
// normals only is written with those as its normals.
struct Triangle {
    std::array<unsigned int, 3> vertices;
    std::vector<float> values;  // per corner x y z, nx ny nz, u v
};

std::vector<Triangle> trianglesOf(const KivModel* model, bool withNormals, bool withTexcoords) {
    std::vector<Triangle> triangles;
    for (unsigned int t = 0; t < model->trianglecount; ++t) {
        const KivTriangle& triangle = model->triangles[t];
        Triangle corners{{triangle.vertexindices[0], triangle.vertexindices[1], triangle.vertexindices[2]}, {}};
        for (int c = 0; c < 3; ++c) {
            const float* position = &model->vertices[3 * triangle.vertexindices[c]];
            corners.values.insert(corners.values.end(), position, position + 3);
            if (withNormals) {
                const float* normal = model->normals ? &model->normals[3 * triangle.normalindices[c]]
                                                     : &model->facetnorms[3 * triangle.facetindex];
                corners.values.insert(corners.values.end(), normal, normal + 3);
            }
            if (withTexcoords) {
                const float* texcoord = &model->texcoords[2 * triangle.texcoordindices[c]];
                corners.values.insert(corners.values.end(), texcoord, texcoord + 2);
            }
        }
        triangles.push_back(corners);
    }
    // The writer goes group by group, so the order read back differs: sort
    // by the vertex numbers, then by the values on a coarse grid.
    auto key = [](const Triangle& t) {
        std::vector<long> coarse;
        for (float value : t.values) coarse.push_back(std::lround(value * 100.0f));
        return std::make_pair(t.vertices, coarse);
    };
    std::sort(triangles.begin(), triangles.end(),
              [&](const Triangle& a, const Triangle& b) { return key(a) < key(b); });
    return triangles;
}

// The same triangles, their values equal within what six decimals keep.
void expectSameTriangles(const std::vector<Triangle>& written, const std::vector<Triangle>& expected) {
    ASSERT_EQ(written.size(), expected.size());
    for (size_t t = 0; t < written.size(); ++t) {
        ASSERT_EQ(written[t].vertices, expected[t].vertices) << "triangle " << t;
        ASSERT_EQ(written[t].values.size(), expected[t].values.size());
        for (size_t i = 0; i < written[t].values.size(); ++i) {
            float want = expected[t].values[i];
            ASSERT_NEAR(written[t].values[i], want, 1e-6f + 1e-6f * std::fabs(want))
                << "triangle " << t << " value " << i;
        }
    }
}

// --fit: the box's middle moved to the origin, then the library's fit.
void centreThenFit(KivModel* model) {
    float lowest[3], highest[3];
    for (int a = 0; a < 3; ++a) lowest[a] = highest[a] = model->vertices[3 + a];
    for (unsigned int k = 1; k <= model->vertexcount; ++k) {
        for (int a = 0; a < 3; ++a) {
            lowest[a] = std::min(lowest[a], model->vertices[3 * k + a]);
            highest[a] = std::max(highest[a], model->vertices[3 * k + a]);
        }
    }
    for (unsigned int k = 1; k <= model->vertexcount; ++k) {
        for (int a = 0; a < 3; ++a) {
            model->vertices[3 * k + a] -= static_cast<float>((static_cast<double>(lowest[a]) + highest[a]) / 2.0);
        }
    }
    kivFitToUnitCube(model);
}

struct ConvertCase {
    const char* name;
    const char* model;
    std::vector<std::string> options;
    std::function<void(KivModel*)> operations;  // the same steps done here
    bool normals;                               // the output carries normals
    bool texcoords;                             // and texture coordinates
};

const ConvertCase convertCases[] = {
    {"Copy", "bottle.obj", {}, [](KivModel*) {}, true, true},
    {"Weld", "dwarf_attack.obj", {"--weld", "0.01"}, [](KivModel* m) { kivWeldVertices(m, 0.01f); }, false, false},
    {"Fit", "woman.obj", {"--fit"}, [](KivModel* m) { centreThenFit(m); }, true, false},
    {"Scale", "streetlight.obj", {"--scale", "2.5"}, [](KivModel* m) { kivScaleModel(m, 2.5f); }, false, false},
    {"Flip", "soccerball.obj", {"--flip"}, [](KivModel* m) { kivFlipWinding(m); }, true, false},
    {"FacetNormals", "dwarf_attack.obj", {"--facet-normals"}, [](KivModel* m) { kivFacetNormals(m); }, true, false},
    {"VertexNormals",
     "dwarf_attack.obj",
     {"--normals", "60"},
     [](KivModel* m) {
         kivFacetNormals(m);
         kivVertexNormals(m, 60.0f);
     },
     true,
     false},
    {"Planar",
     "wizard.obj",
     {"--fit", "--planar"},
     [](KivModel* m) {
         centreThenFit(m);
         kivPlanarTexCoords(m);
     },
     false,
     true},
    {"Spheremap",
     "streetlight.obj",
     {"--normals", "90", "--spheremap"},
     [](KivModel* m) {
         kivFacetNormals(m);
         kivVertexNormals(m, 90.0f);
         kivSphereMapTexCoords(m);
     },
     true,
     true},
    // Options in any order on the command line, steps in the fixed one.
    {"AllInTheirOrder",
     "dwarf_attack.obj",
     {"--planar", "--normals", "45", "--flip", "--scale", "0.5", "--fit", "--weld", "0.001"},
     [](KivModel* m) {
         kivWeldVertices(m, 0.001f);
         centreThenFit(m);
         kivScaleModel(m, 0.5f);
         kivFlipWinding(m);
         kivFacetNormals(m);
         kivVertexNormals(m, 45.0f);
         kivPlanarTexCoords(m);
     },
     true,
     true},
};

void PrintTo(const ConvertCase& c, std::ostream* out) { *out << c.name; }

class Convert : public testing::TestWithParam<ConvertCase> {};

TEST_P(Convert, WritesWhatTheLibraryMakesOfTheModel) {
    const ConvertCase& c = GetParam();
    TempDir dir;
    std::vector<std::string> arguments{"convert", modelPath(c.model), dir.file("out.obj")};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    ProcessResult run = runKivtool(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");

    KivModel* expected = readQuietly(modelPath(c.model));
    c.operations(expected);
    KivModel* written = readQuietly(dir.file("out.obj"));
    ASSERT_TRUE(expected && written);
    EXPECT_EQ(written->vertexcount, expected->vertexcount);
    EXPECT_EQ(written->trianglecount, expected->trianglecount);
    EXPECT_EQ(written->normals != nullptr, c.normals);
    EXPECT_EQ(written->texcoords != nullptr, c.texcoords);
    expectSameTriangles(trianglesOf(written, c.normals, c.texcoords), trianglesOf(expected, c.normals, c.texcoords));
    // The library, written beside the output in the faithful form: the
    // same table.
    EXPECT_EQ(written->materialcount, expected->materialcount);
    kivDeleteModel(expected);
    kivDeleteModel(written);
}

INSTANTIATE_TEST_SUITE_P(Operations, Convert, testing::ValuesIn(convertCases),
                         [](const testing::TestParamInfo<ConvertCase>& row) { return row.param.name; });

// A model far from the origin fills -1..1 on its longest axis, centred on
// each axis (the library's fit alone would leave it small).
TEST(KivtoolConvert, FitFillsTheCubeWhereverTheModelLies) {
    TempDir dir;
    std::string in = dir.write("away.obj", "v 10 10 10\nv 12 10 10\nv 12 14 10\nv 10 14 16\nf 1 2 3\nf 1 3 4\n");
    ProcessResult run = runKivtool({"convert", in, dir.file("out.obj"), "--fit"});
    ASSERT_EQ(run.status, 0) << run.err;
    KivModel* model = readQuietly(dir.file("out.obj"));
    const float expected[4][3] = {
        {-1 / 3.0f, -2 / 3.0f, -1}, {1 / 3.0f, -2 / 3.0f, -1}, {1 / 3.0f, 2 / 3.0f, -1}, {-1 / 3.0f, 2 / 3.0f, 1}};
    ASSERT_EQ(model->vertexcount, 4u);
    for (unsigned int k = 1; k <= 4; ++k) {
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(model->vertices[3 * k + a], expected[k - 1][a], 1e-6f) << k << a;
    }
    kivDeleteModel(model);
}

// ---------------------------------------------------------------------------
// The faithful form: a convert of a convert gives the same bytes, and the
// model read back is the one read from the original.
// ---------------------------------------------------------------------------

// Shapes of public files (and the fixtures): group names with blanks, several materials in one
// group, coordinates far below 1e-6.
const char* const shapesObj =
    "mtllib shapes.mtl\n"
    "v 1e-7 2.5e-8 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
    "vt 0.125 0.5\nvn 0 0 1\n"
    "g  two blanks\nusemtl Red Metal\nf 1/1/1 2/1/1 3/1/1\nusemtl Blue Metal\nf 1/1/1 3/1/1 4/1/1\n"
    "g second group\nusemtl Red Metal\nf 2/1/1 3/1/1 4/1/1\n";
const char* const shapesMtl = "newmtl Red Metal\nKd 1 0 0\nNs 250\nNi 1.45\nnewmtl Blue Metal\nKd 0 0 0.3\n";

// info --json but for the names of the file and its library.
json infoWithoutNames(const std::string& path) {
    ProcessResult run = runKivtool({"info", "--json", path});
    EXPECT_EQ(run.status, 0) << run.err;
    json object = json::parse(run.out);
    object.erase("file");
    object.erase("library");
    return object;
}

TEST(KivtoolConvert, TheFaithfulFormIsStableAndReadsBackTheSame) {
    TempDir shapes;
    shapes.write("shapes.mtl", shapesMtl);
    std::vector<std::string> inputs{shapes.write("shapes.obj", shapesObj)};
    for (const char* name : {"woman.obj", "dwarf_attack.obj", "streetlight.obj", "bottle.obj", "wizard.obj", "ch10.obj",
                             "soccerball.obj", "book.obj"}) {
        inputs.push_back(modelPath(name));
    }
    // And every fixture that reads.
    for (const char* folder : {"", "/hostile"}) {
        std::vector<std::string> fixtures;
        for (const auto& entry : std::filesystem::directory_iterator(std::string(TARNOWEL_TEST_DATA) + folder)) {
            if (entry.path().extension() == ".obj") fixtures.push_back(entry.path().string());
        }
        std::sort(fixtures.begin(), fixtures.end());
        for (const std::string& fixture : fixtures) {
            KivError error{};
            KivModel* model = kivReadOBJChecked(fixture.c_str(), &error);
            if (model) inputs.push_back(fixture);
            if (model) kivDeleteModel(model);
        }
    }
    for (const std::string& a : inputs) {
        SCOPED_TRACE(a);
        TempDir dir;
        std::string b = dir.file("b.obj"), c = dir.file("c.obj");
        ASSERT_EQ(runKivtool({"convert", a, b}).status, 0);
        ASSERT_EQ(runKivtool({"convert", b, c}).status, 0);
        std::string bText = readFile(b), cText = readFile(c);
        const std::string bLine = "\nmtllib b.mtl\n";
        size_t at = bText.find(bLine);
        if (at != std::string::npos) bText.replace(at, bLine.size(), "\nmtllib c.mtl\n");
        EXPECT_TRUE(bText == cText) << "c.obj differs from b.obj";
        EXPECT_EQ(readFile(dir.file("b.mtl")), readFile(dir.file("c.mtl")));
        EXPECT_EQ(infoWithoutNames(b), infoWithoutNames(a));
    }
}

// --classic writes what the library's classic form gives.
TEST(KivtoolConvert, ClassicIsTheLibrarysClassicForm) {
    TempDir dir;
    ProcessResult run = runKivtool({"convert", modelPath("bottle.obj"), dir.file("out.obj"), "--classic"});
    ASSERT_EQ(run.status, 0) << run.err;
    KivModel* model = readQuietly(modelPath("bottle.obj"));
    std::free(model->libraryname);
    model->libraryname = copyString("out.mtl");
    TempDir probe;
    KivError error{};
    ASSERT_TRUE(
        kivWriteOBJChecked(model, probe.file("out.obj").c_str(), KIV_SMOOTH | KIV_TEXTURE | KIV_MATERIAL, &error))
        << error.message;
    kivDeleteModel(model);
    EXPECT_TRUE(readFile(dir.file("out.obj")) == readFile(probe.file("out.obj")));
    EXPECT_EQ(readFile(dir.file("out.mtl")), readFile(probe.file("out.mtl")));
    EXPECT_NE(readFile(dir.file("out.obj")).find("\nv 0.000000 "), std::string::npos);
}

TEST(KivtoolConvert, StatsListEveryStepInOrderWithItsCounts) {
    TempDir dir;
    ProcessResult run = runKivtool({"convert", modelPath("dwarf_attack.obj"), dir.file("out.obj"), "--stats",
                                    "--normals", "80", "--fit", "--weld", "0.001"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = linesOf(run.err);
    const char* const steps[] = {"step", "read", "weld", "fit", "facet-normals", "normals", "write"};
    ASSERT_EQ(lines.size(), std::size(steps)) << run.err;
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(steps[i], 0), 0u) << lines[i];
    // The read row holds the counts before any step, the last the counts after.
    KivModel* before = readQuietly(modelPath("dwarf_attack.obj"));
    KivModel* after = readQuietly(dir.file("out.obj"));
    std::istringstream readRow(lines[1]), lastRow(lines.back());
    std::string step;
    double ms;
    unsigned int counts[2][7];
    readRow >> step >> ms;
    lastRow >> step >> ms;
    for (unsigned int& n : counts[0]) readRow >> n;
    for (unsigned int& n : counts[1]) lastRow >> n;
    EXPECT_EQ(counts[0][0], before->vertexcount);
    EXPECT_EQ(counts[0][1], 0u);
    EXPECT_EQ(counts[0][4], before->trianglecount);
    EXPECT_EQ(counts[1][0], after->vertexcount);
    EXPECT_EQ(counts[1][1], after->normalcount);
    EXPECT_EQ(counts[1][3], before->trianglecount);  // one facet normal per triangle
    EXPECT_LT(after->vertexcount, before->vertexcount);
    kivDeleteModel(before);
    kivDeleteModel(after);
}

TEST(KivtoolConvert, ModeChoosesWhatIsWrittenAndWarningsGoToStderr) {
    TempDir dir;
    ProcessResult bare = runKivtool({"convert", modelPath("bottle.obj"), dir.file("bare.obj"), "--mode", "none"});
    ASSERT_EQ(bare.status, 0) << bare.err;
    KivModel* model = readQuietly(dir.file("bare.obj"));
    EXPECT_EQ(model->normals, nullptr);
    EXPECT_EQ(model->texcoords, nullptr);
    EXPECT_EQ(model->libraryname, nullptr);
    kivDeleteModel(model);
    EXPECT_FALSE(std::ifstream(dir.file("bottle.mtl")).good());

    ProcessResult some =
        runKivtool({"convert", modelPath("dwarf_attack.obj"), dir.file("some.obj"), "--mode", "texture,material"});
    ASSERT_EQ(some.status, 0) << some.err;
    EXPECT_EQ(some.out, "");
    EXPECT_NE(some.err.find(dir.file("some.obj") +
                            ": kivWriteOBJ() warning: texture coordinate output requested with no texture "
                            "coordinates defined."),
              std::string::npos)
        << some.err;
    model = readQuietly(dir.file("some.obj"));
    EXPECT_STREQ(model->libraryname, "some.mtl");
    EXPECT_EQ(model->texcoords, nullptr);
    kivDeleteModel(model);
}

// Paths written with backslashes, as on Windows: the library lands beside
// the output there, and a second convert replaces both files (on Windows
// a rename does not replace a file; the tool's replacing move does). On
// other systems a backslash is an ordinary character, so this is Windows'.
TEST(KivtoolConvert, BackslashedPathsOnWindows) {
#ifndef _WIN32
    GTEST_SKIP() << "a backslash separates directories on Windows alone";
#else
    TempDir dir;
    std::string backslashed = dir.path;
    for (char& c : backslashed) {
        if (c == '/') c = '\\';
    }
    std::string out = backslashed + "\\out.obj";
    for (const char* scale : {"2", "3"}) {
        ProcessResult run = runKivtool({"convert", modelPath("book.obj"), out, "--scale", scale});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(entriesOf(dir.path), (std::vector<std::string>{"out.mtl", "out.obj"}));
    KivModel* model = readQuietly(dir.file("out.obj"));
    EXPECT_STREQ(model->libraryname, "out.mtl");
    KivModel* original = readQuietly(modelPath("book.obj"));
    EXPECT_EQ(model->vertices[3], original->vertices[3] * 3.0f);
    kivDeleteModel(original);
    kivDeleteModel(model);
#endif
}

// IN may be OUT: the model and its library are replaced in place, and the
// scratch directory is gone.
TEST(KivtoolConvert, ReplacesTheInputInPlace) {
    TempDir dir;
    std::string path = copyModel(dir, "soccerball.obj", "soccerball.mtl");
    ProcessResult run = runKivtool({"convert", path, path, "--fit", "--scale", "3"});
    ASSERT_EQ(run.status, 0) << run.err;
    KivModel* model = readQuietly(path);
    float size[3];
    kivBoundingSize(model, size);
    EXPECT_NEAR(std::max({size[0], size[1], size[2]}), 6.0f, 1e-4f);
    kivDeleteModel(model);
    EXPECT_EQ(entriesOf(dir.path), (std::vector<std::string>{"soccerball.mtl", "soccerball.obj"}));
}

TEST(KivtoolConvert, AnUnreadableInputWritesNothing) {
    TempDir dir;
    ProcessResult run = runKivtool({"convert", dir.file("missing.obj"), dir.file("out.obj")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, dir.file("missing.obj") + ": kivReadOBJ() failed: can't open data file \"" +
                           dir.file("missing.obj") + "\".\n");
    EXPECT_TRUE(entriesOf(dir.path).empty());
}

TEST(KivtoolConvert, SpheremapWithoutNormalsWritesNothing) {
    TempDir dir;
    ProcessResult run = runKivtool({"convert", modelPath("dwarf_attack.obj"), dir.file("out.obj"), "--spheremap"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("--spheremap needs normals"), std::string::npos) << run.err;
    EXPECT_TRUE(entriesOf(dir.path).empty());
}

// ---------------------------------------------------------------------------
// Writes that fail: the old output and its library stay byte for byte, and
// nothing new is left in the directory. Tests run as root here, which
// ignores permissions, so the failures are made by the file system itself.
// ---------------------------------------------------------------------------

const char* const oldModel = "# the old model\nv 0 0 0\nf 1 1 1\n";
const char* const oldLibrary = "# the old library\nnewmtl old\n";

// The directory holds out.obj and the library name the input uses, both old.
struct OldFiles {
    TempDir dir;
    std::string out;
    OldFiles(const char* library) {
        out = dir.write("out.obj", oldModel);
        if (library) dir.write(library, oldLibrary);
    }
};

TEST(KivtoolConvertFailure, AnOutputDirectoryThatIsAFile) {
    TempDir dir;
    std::string file = dir.write("file.txt", "not a directory\n");
    ProcessResult run = runKivtool({"convert", modelPath("book.obj"), file + "/out.obj"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kivtool: can't write \"" + file + "/out.obj\": Not a directory\n");
    EXPECT_EQ(entriesOf(dir.path), std::vector<std::string>{"file.txt"});
    EXPECT_EQ(readFile(file), "not a directory\n");
}

// Whatever the input's library was called, in a folder or above the input,
// the output's library is named after the output and lands beside it; the
// old file of the input's library name there stays as it was.
TEST(KivtoolConvert, ALibraryNamedInAnyFolderLandsBesideTheOutput) {
    for (const char* library : {"sub/lib.mtl", "../lib.mtl"}) {
        SCOPED_TRACE(library);
        OldFiles old("lib.mtl");
        TempDir input;
        makeDirectory(input.file("sub"));
        makeDirectory(input.file("models"));
        input.write("sub/lib.mtl", "newmtl red\nKd 1 0 0\n");
        input.write("lib.mtl", "newmtl red\nKd 1 0 0\n");
        std::string in = input.write(std::string(library[0] == '.' ? "models/" : "") + "in.obj",
                                     std::string("mtllib ") + library + "\nv 0 0 0\nusemtl red\nf 1 1 1\n");
        ProcessResult run = runKivtool({"convert", in, old.out});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(readFile(old.dir.file("lib.mtl")), oldLibrary);
        EXPECT_EQ(entriesOf(old.dir.path), (std::vector<std::string>{"lib.mtl", "out.mtl", "out.obj"}));
        KivModel* model = readQuietly(old.out);
        EXPECT_STREQ(model->libraryname, "out.mtl");
        EXPECT_EQ(model->materialcount, 2u);
        kivDeleteModel(model);
    }
}

// The cases below need a mount of their own, made in a private mount
// namespace (unshare -m) so that it goes with the shell that made it. The
// shell runs kivtool, then prints its status, the directory and the files.
ProcessResult inMountNamespace(const std::string& script) {
    return runProcess({"unshare", "-m", "sh", "-c", "set -e; " + script});
}

bool canMount() {
    static bool can = inMountNamespace("mount -t tmpfs none /mnt").status == 0;
    return can;
}

std::string reportScript(const std::string& dir, const std::string& in) {
    // The library of out.obj is out.mtl.
    return std::string("s=0; '") + KIVTOOL_BINARY + "' convert '" + in + "' '" + dir +
           "/out.obj' 2>/dev/null || s=$?; " + "echo status $s; ls -A '" + dir + "'; cat '" + dir + "/out.obj' '" +
           dir + "/out.mtl'";
}

const std::string oldState = std::string("status 1\nout.mtl\nout.obj\n") + oldModel + oldLibrary;

// A directory the tool may not write in at all: a read-only mount.
TEST(KivtoolConvertFailure, AReadOnlyDirectory) {
    if (!canMount()) GTEST_SKIP() << "no private mounts here (unshare -m needs root)";
    OldFiles old("out.mtl");
    ProcessResult run =
        inMountNamespace("mount --bind '" + old.dir.path + "' '" + old.dir.path + "'; mount -o remount,bind,ro '" +
                         old.dir.path + "'; " + reportScript(old.dir.path, modelPath("book.obj")));
    EXPECT_EQ(run.out, oldState) << run.err;
}

// A disk that fills while the model is written: the write fails and the old
// files stay.
TEST(KivtoolConvertFailure, ADiskThatFillsDuringTheWrite) {
    if (!canMount()) GTEST_SKIP() << "no private mounts here (unshare -m needs root)";
    TempDir dir;
    std::string mounted = dir.path + "/disk";
    makeDirectory(mounted);
    std::string quoted = "'" + mounted + "'";
    ProcessResult run = inMountNamespace("mount -t tmpfs -o size=32k none " + quoted + "; printf '" + oldModel + "' >" +
                                         quoted + "/out.obj; printf '" + oldLibrary + "' >" + quoted + "/out.mtl; " +
                                         reportScript(mounted, modelPath("book.obj")));
    EXPECT_EQ(run.out, oldState) << run.err;
}

}  // namespace
