// The MTL reader on real files: counting, defaults, colours and shininess,
// names, the byte-order mark, passes that disagree, each library read once
// per OBJ read, the library's path and its exit.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "kiv/obj_pipeline.h"
#include "kiv/read_mtl.h"
#include "kiv/test_support.h"

namespace {

KivModel* modelAt(const std::string& sourcepath) {
    KivModel* model = static_cast<KivModel*>(std::calloc(1, sizeof(KivModel)));
    model->sourcepath = copyString(sourcepath.c_str());
    return model;
}

// The library `text` read into a model beside it.
KivModel* readLibrary(const TempDir& dir, const std::string& text) {
    dir.write("lib.mtl", text);
    KivModel* model = modelAt(dir.file("model.obj"));
    kivReadMTL(model, "lib.mtl");
    return model;
}

std::string names(const KivModel* model) {
    std::string text;
    for (unsigned int i = 0; i < model->materialcount; ++i) text += std::string("[") + model->materials[i].name + "]";
    return text;
}

std::string colour(const float* c) {
    char text[96];
    std::snprintf(text, sizeof text, "%g %g %g %g", c[0], c[1], c[2], c[3]);
    return text;
}

// The shininess a file's Ns value gives: divided by 1000, then times 128,
// each step in single precision.
float scaled(float ns) {
    float s = ns / 1000.0f;
    return s * 128.0f;
}

TEST(ReadMTL, DefaultsAndMaterialsInFileOrder) {
    TempDir dir;
    KivModel* model = readLibrary(dir, "");
    EXPECT_EQ(names(model), "[default]");
    const KivMaterial& d = model->materials[0];
    EXPECT_EQ(colour(d.diffuse), "0.8 0.8 0.8 1");
    EXPECT_EQ(colour(d.ambient), "0.2 0.2 0.2 1");
    EXPECT_EQ(colour(d.specular), "0 0 0 1");
    EXPECT_EQ(d.shininess, 65.0f);
    kivDeleteModel(model);

    model = readLibrary(dir,
                        "# two\nnewmtl red\nKa 0.1 0.2 0.3\nKd 1 0 0\nKs 0.5 0.5 0.5\n\nnewmtl blue\r\n"
                        "  Kd 0 0 1\nKe 1 1 1\nillum 2\nd 0.5\nmap_Kd x.ppm\n");
    EXPECT_EQ(names(model), "[default][red][blue]");
    EXPECT_EQ(colour(model->materials[1].ambient), "0.1 0.2 0.3 1");
    EXPECT_EQ(colour(model->materials[1].diffuse), "1 0 0 1");
    EXPECT_EQ(colour(model->materials[1].specular), "0.5 0.5 0.5 1");
    EXPECT_EQ(colour(model->materials[2].diffuse), "0 0 1 1");
    EXPECT_EQ(colour(model->materials[2].ambient), "0.2 0.2 0.2 1");
    EXPECT_EQ(colour(model->materials[2].specular), "0 0 0 1");
    EXPECT_EQ(colour(model->materials[0].diffuse), "0.8 0.8 0.8 1");
    kivDeleteModel(model);
}

TEST(ReadMTL, ColoursAndShininess) {
    struct Case {
        const char* text;
        float shininess;
        const char* diffuse;
    } cases[] = {
        {"newmtl m\nNs 1000\n", 128.0f, "0.8 0.8 0.8 1"},
        {"newmtl m\nNs 0\n", 0.0f, "0.8 0.8 0.8 1"},
        {"newmtl m\n", 65.0f, "0.8 0.8 0.8 1"},
        {"newmtl m\nNs 250\n", scaled(250.0f), "0.8 0.8 0.8 1"},
        // Keywords count whole: Blender's Ni after Ns leaves 250 / 1000 * 128.
        {"newmtl m\nNs 250.000000\nNi 1.450000\nd 1.000000\nillum 2\n", 32.0f, "0.8 0.8 0.8 1"},
        {"newmtl m\nNsx 500\nN 5\nns 7\nKdx 1 0 0\nkd 1 0 0\nKe 1 0 0\nTr 0.5\n", 65.0f, "0.8 0.8 0.8 1"},
        {"newmtl m\nNs\n", scaled(65.0f), "0.8 0.8 0.8 1"},
        {"newmtl m\nKd 0.5\n", 65.0f, "0.5 0.8 0.8 1"},
        {"newmtl m\nKd 1 0 0 0.25\n", 65.0f, "1 0 0 1"},
        {"newmtl m\nKd 1 0\n0\n", 65.0f, "1 0 0 1"},
        {"newmtl m\nKx 1 0 0\nK\n", 65.0f, "0.8 0.8 0.8 1"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        KivModel* model = readLibrary(dir, c.text);
        ASSERT_EQ(model->materialcount, 2u);
        EXPECT_EQ(model->materials[1].shininess, c.shininess);
        EXPECT_EQ(colour(model->materials[1].diffuse), c.diffuse);
        kivDeleteModel(model);
    }
    // Lines before the first newmtl belong to "default".
    KivModel* model = readLibrary(dir, "Kd 1 0 0\nNs 1000\nnewmtl m\n");
    EXPECT_EQ(colour(model->materials[0].diffuse), "1 0 0 1");
    EXPECT_EQ(model->materials[0].shininess, 128.0f);
    EXPECT_EQ(colour(model->materials[1].diffuse), "0.8 0.8 0.8 1");
    kivDeleteModel(model);
}

TEST(ReadMTL, NamesAreTheWholeLineWithoutOuterBlanks) {
    TempDir dir;
    KivModel* model = readLibrary(dir,
                                  "newmtl Red Metal\nnewmtl   Material name with many, many spaces \t\r\n"
                                  "newmtl\ta\t b\nnewmtl default\nnewmtl\nnewmtl  \t\nnorm normal.png\n"
                                  "new one\nnewmtlx two\nnewmtl nul \r" +
                                      std::string(1, '\0') + "x\nnewmtl last");
    EXPECT_EQ(names(model),
              "[default][Red Metal][Material name with many, many spaces][a\t b][default][][][nul][last]");
    kivDeleteModel(model);
}

// A UTF-8 byte-order mark is skipped at the start of the text, and only there.
TEST(ReadMTL, ByteOrderMarkAtTheStartIsSkipped) {
    TempDir dir;
    KivModel* model = readLibrary(dir, "\xEF\xBB\xBFnewmtl red\nKd 1 0 0\n\xEF\xBB\xBFnewmtl blue\n");
    EXPECT_EQ(names(model), "[default][red]");
    EXPECT_EQ(colour(model->materials[1].diffuse), "1 0 0 1");
    kivDeleteModel(model);
    for (const char* text : {"\xEF\xBB\xBF", "\xEF\xBB", "\xEF\xBB\xBF\n"}) {
        model = readLibrary(dir, text);
        EXPECT_EQ(names(model), "[default]");
        kivDeleteModel(model);
    }
}

// Names with blanks in them match between newmtl and usemtl, whichever way
// the OBJ text is read.
TEST(ReadMTL, MaterialNamesWithBlanksMatchUsemtl) {
    TempDir dir;
    dir.write("metal.mtl", "newmtl Red Metal\nKd 1 0 0\nnewmtl Blue Metal\nKd 0 0 1\n");
    const std::string text =
        "mtllib metal.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\ng a\nusemtl Blue Metal\nf 1 2 3\ng b\nusemtl \t Red Metal \r\n"
        "f 1 2 3\ng c\nusemtl Metal\nf 1 2 3\n";
    const std::string path = dir.write("metal.obj", text);
    for (size_t chunkbytes : {size_t{0}, size_t{1}, size_t{16}}) {
        SCOPED_TRACE(chunkbytes);
        kiv::internal::setChunksForTests(chunkbytes, 4);
        testing::internal::CaptureStdout();
        KivModel* model = kivReadOBJ(path.c_str());
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "kivFindMaterial():  can't find material \"Metal\".\n");
        kiv::internal::setChunksForTests(0, 0);
        std::string materials;
        for (const KivGroup* g = model->groups; g; g = g->next)
            materials += std::string("[") + g->name + "] " + model->materials[g->material].name + "\n";
        EXPECT_EQ(materials, "[ c] default\n[ b] Red Metal\n[ a] Blue Metal\n[default] default\n");
        kivDeleteModel(model);
    }
}

// A library as Blender writes it (byte-order mark, CRLF, Ni after Ns, a
// normal map) with names that hold blanks, and the OBJ file that uses them.
TEST(ReadMTL, BlenderStyleFixtureWithNamesWithBlanks) {
    testing::internal::CaptureStdout();
    KivModel* model = kivReadOBJ((std::string(TARNOWEL_TEST_DATA) + "/material_names_with_blanks.obj").c_str());
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "kivFindMaterial():  can't find material \"Metal\".\n");
    EXPECT_EQ(names(model), "[default][Red Metal][Blue Metal][Material name with many, many spaces]");
    EXPECT_EQ(model->materials[1].shininess, 32.0f);
    EXPECT_EQ(model->materials[2].shininess, 64.0f);
    EXPECT_EQ(model->materials[3].shininess, 128.0f);
    EXPECT_EQ(colour(model->materials[1].diffuse), "0.8 0.1 0.1 1");
    EXPECT_EQ(colour(model->materials[2].diffuse), "0.1 0.1 0.8 1");
    std::string groups;
    for (const KivGroup* g = model->groups; g; g = g->next)
        groups += std::string("[") + g->name + "] " + std::to_string(g->material) + "\n";
    EXPECT_EQ(groups, "[ none] 0\n[ both] 3\n[ right] 1\n[ left] 2\n[default] 0\n");
    kivDeleteModel(model);
}

// Each library an OBJ text names is read from its file once per read, on
// one thread and in chunks, and the model ends with the last line's table.
TEST(ReadMTL, EachLibraryIsReadOncePerRead) {
    TempDir dir;
    dir.write("a.mtl", "newmtl red\nKd 1 0 0\n");
    dir.write("b.mtl", "newmtl green\nnewmtl blue\n");
    std::string text = "v 0 0 0\n";
    for (int i = 0; i < 1000; ++i) text += i % 100 == 50 ? "mtllib b.mtl\nf 1 1 1\n" : "mtllib a.mtl\nf 1 1 1\n";
    const std::string ends[] = {"", "mtllib b.mtl\n", "mtllib x.mtl  b.mtl\n"};
    for (const std::string& end : ends) {
        // The usemtl line before the first face, so that "default" takes it;
        // its name is looked up in the last library's table.
        const std::string path =
            dir.write("many.obj", std::string("usemtl ") + (end.empty() ? "red" : "blue") + "\n" + text + end);
        for (size_t chunkbytes : {size_t{0}, size_t{1}, size_t{64}}) {
            SCOPED_TRACE(end + " in chunks of " + std::to_string(chunkbytes));
            kiv::internal::setChunksForTests(chunkbytes, 4);
            kiv::internal::libraryReadsForTests();
            KivModel* model = kivReadOBJ(path.c_str());
            EXPECT_EQ(kiv::internal::libraryReadsForTests(), 2u);
            kiv::internal::setChunksForTests(0, 0);
            EXPECT_STREQ(model->libraryname, end.empty() ? "a.mtl" : "b.mtl");
            EXPECT_EQ(names(model), end.empty() ? "[default][red]" : "[default][green][blue]");
            EXPECT_EQ(model->groups->material, end.empty() ? 1u : 2u);
            if (end.empty()) {
                EXPECT_EQ(colour(model->materials[1].diffuse), "1 0 0 1");
            }
            kivDeleteModel(model);
        }
    }

    // Past the budget of kept tables, a table set aside is given up and its
    // library read again when named again: a and b, each line that switches.
    kiv::internal::setKeptBytesForTests(1);
    kiv::internal::libraryReadsForTests();
    KivModel* model = kivReadOBJ(dir.write("budget.obj", "usemtl red\n" + text).c_str());
    EXPECT_EQ(kiv::internal::libraryReadsForTests(), 21u);
    kiv::internal::setKeptBytesForTests(0);
    EXPECT_EQ(names(model), "[default][red]");
    EXPECT_EQ(model->groups->material, 1u);
    kivDeleteModel(model);

    // A library that fails still fails where it is first named, after the
    // ones before it were read once each.
    const std::string path = dir.write("broken.obj", text + "mtllib none.mtl\nmtllib a.mtl\n");
    for (size_t chunkbytes : {size_t{0}, size_t{64}}) {
        SCOPED_TRACE(chunkbytes);
        kiv::internal::setChunksForTests(chunkbytes, 4);
        kiv::internal::libraryReadsForTests();
        KivError error;
        EXPECT_EQ(kivReadOBJChecked(path.c_str(), &error), nullptr);
        EXPECT_EQ(kiv::internal::libraryReadsForTests(), 3u);
        kiv::internal::setChunksForTests(0, 0);
        EXPECT_EQ(std::string(error.message),
                  "kivReadMTL() failed: can't open material file \"" + dir.file("none.mtl") + "\".\n");
    }
}

// A colour line that runs on into a newmtl holds a material the counting
// pass did not count; a colour short of numbers reads on into the next line.
// Neither stores past the table nor leaves a nameless entry.
TEST(ReadMTL, PassesThatDisagreeKeepTheTableSound) {
    TempDir dir;
    KivModel* model = readLibrary(dir, "Kd 1 0 0 newmtl extra\nKd 0 1 0\nNs 1000\n");
    EXPECT_EQ(names(model), "[default]");
    EXPECT_EQ(colour(model->materials[0].diffuse), "1 0 0 1");
    EXPECT_EQ(model->materials[0].shininess, 65.0f);
    kivDeleteModel(model);

    model = readLibrary(dir, "newmtl a\nKd 1 1\nnan\n");
    EXPECT_EQ(names(model), "[default][a]");
    EXPECT_TRUE(std::isnan(model->materials[1].diffuse[2]));
    kivDeleteModel(model);
}

TEST(ReadMTL, LaterLibraryReplacesTheTable) {
    TempDir dir;
    dir.write("one.mtl", "newmtl a\nnewmtl b\n");
    dir.write("two.mtl", "newmtl c\n");
    KivModel* model = modelAt(dir.file("model.obj"));
    kivReadMTL(model, "one.mtl");
    EXPECT_EQ(names(model), "[default][a][b]");
    kivReadMTL(model, "two.mtl");
    EXPECT_EQ(names(model), "[default][c]");
    kivDeleteModel(model);
}

TEST(ReadMTL, DirectoryOf) {
    const std::pair<const char*, const char*> cases[] = {
        {"models/cube.obj", "models/"},
        {"cube.obj", ""},
        {"a\\b\\cube.obj", ""},
        {"/abs/x/cube.obj", "/abs/x/"},
        {"dir/", "dir/"},
        {"/", "/"},
        {"", ""},
        {"a/b\\c.obj", "a/"},
        {"../up.obj", "../"},
    };
    for (const auto& c : cases) {
        char* directory = kivDirectoryOf(c.first);
        EXPECT_STREQ(directory, c.second) << c.first;
        std::free(directory);
    }
}

// The library is looked up in the directory of the model's source path; a
// name with ".." is opened as given.
TEST(ReadMTL, LibraryBesideTheModel) {
    TempDir dir;
    makeDirectory(dir.file("sub"));
    dir.write("sub/near.mtl", "newmtl near\n");
    dir.write("up.mtl", "newmtl up\n");
    KivModel* model = modelAt(dir.file("sub/model.obj"));
    kivReadMTL(model, "near.mtl");
    EXPECT_EQ(names(model), "[default][near]");
    kivReadMTL(model, "../up.mtl");
    EXPECT_EQ(names(model), "[default][up]");
    kivDeleteModel(model);

    // Without a directory part the name is opened as it stands (here from
    // the working directory).
    std::string cwd = dir.file("sub");
    const std::string saved = std::filesystem::current_path().string();
    ASSERT_TRUE(changeDirectory(cwd));
    model = modelAt("model.obj");
    kivReadMTL(model, "near.mtl");
    EXPECT_EQ(names(model), "[default][near]");
    kivDeleteModel(model);
    ASSERT_TRUE(changeDirectory(saved));
}

// The child starts afresh ("threadsafe" style) and works in a directory of
// its own: a forked child that exits would run the destructors of fixtures
// the parent holds.
std::string childDirectory;

TEST(ReadMTLExit, UnreadableLibrary) {
    std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    makeDirectory(dir.file("sub"));
    EXPECT_EXIT(
        {
            childDirectory = dir.path;
            std::atexit([] { removeTree(childDirectory); });
            if (!changeDirectory(dir.path)) std::abort();
            KivModel* model = modelAt("sub/model.obj");
            kivReadMTL(model, "../none.mtl");
            std::exit(0);
        },
        testing::ExitedWithCode(1),
        "^kivReadMTL\\(\\) failed: can't open material file \"sub/\\.\\./none\\.mtl\"\\.\n$");
    GTEST_FLAG_SET(death_test_style, style);

    KivModel* model = modelAt(dir.file("sub/model.obj"));
    KivError error;
    EXPECT_FALSE(kivReadMTLChecked(model, "none.mtl", &error));
    EXPECT_EQ(error.status, 1);
    EXPECT_FALSE(error.tostdout);
    EXPECT_EQ(std::string(error.message),
              "kivReadMTL() failed: can't open material file \"" + dir.file("sub/none.mtl") + "\".\n");
    EXPECT_EQ(model->materials, nullptr);
    kivDeleteModel(model);
}

}  // namespace
