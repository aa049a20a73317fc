// Hostile inputs for the three readers: every file in tests/data/hostile/
// (hand-made cases and inputs the fuzzers found) plus generated ones too big
// to commit. Each must end in a model that keeps every index inside its
// arrays, or in the reader's failure with a message; never in a crash, a
// hang or an access outside a block (the sanitizer build checks the last).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "fuzz/model_bounds.h"
#include "kiv/test_support.h"

namespace {

const std::string hostileDir = std::string(TARNOWEL_TEST_DATA) + "/hostile";

// The material libraries the OBJ cases name; the OBJ fuzz target writes the
// same two beside its input.
const char aLibrary[] =
    "# two materials\nnewmtl red\nKa 0.1 0 0\nKd 1 0 0\nKs 0.5 0.5 0.5\nNs 250\n"
    "newmtl blue\nKd 0 0 1\nillum 2\n";
const char bLibrary[] = "Kd 0.5 0.5 0.5\nnewmtl green\nKd 0 1 0\nNs 1000\n";

std::string hostileFiles(const std::string& extension) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(hostileDir))
        if (entry.path().extension() == extension) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names) joined += name + "\n";
    return joined;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0, end;
    while ((end = text.find('\n', start)) != std::string::npos) {
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// A failure must say which function refused the input, as one complete line.
void expectFailureMessage(const KivError& error) {
    std::string message = error.message;
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(message.rfind("kiv", 0), 0u) << message;
    EXPECT_NE(message.find("()"), std::string::npos) << message;
    EXPECT_EQ(message.back(), '\n') << message;
}

void expectSoundModel(const KivModel* model) {
    char fault[256];
    EXPECT_STREQ(modelBoundsFault(model, fault, sizeof fault), "");
}

void expectSoundMaterials(const KivModel* model) {
    ASSERT_GE(model->materialcount, 1u);
    ASSERT_NE(model->materials, nullptr);
    EXPECT_STREQ(model->materials[0].name, "default");
    for (unsigned int m = 0; m < model->materialcount; ++m) {
        ASSERT_NE(model->materials[m].name, nullptr) << "material " << m;
        EXPECT_LT(std::strlen(model->materials[m].name), 1024u) << "material " << m;
    }
}

void parseOBJ(const std::string& text, const std::string& sourcepath) {
    KivError error{};
    KivModel* model = kivParseOBJ(text.data(), text.size(), sourcepath.c_str(), &error);
    if (!model) {
        expectFailureMessage(error);
        return;
    }
    expectSoundModel(model);
    kivDeleteModel(model);
}

KivModel* modelIn(const std::string& directory) {
    KivModel* model = static_cast<KivModel*>(std::calloc(1, sizeof(KivModel)));
    model->sourcepath = copyString((directory + "/host.obj").c_str());
    model->vertices = static_cast<float*>(std::calloc(3, sizeof(float)));
    return model;
}

void parseMTL(const std::string& text) {
    KivModel* model = modelIn("/nonexistent");
    KivError error{};
    if (kivParseMTL(model, text.data(), text.size(), &error))
        expectSoundMaterials(model);
    else
        expectFailureMessage(error);
    kivDeleteModel(model);
}

// On failure the sizes stay as they were; on success the block holds
// width * height * 3 bytes (the sanitizer build checks the last one).
void readPPM(const std::string& path) {
    int width = -7, height = -9;
    unsigned char* pixels = kivReadPPM(path.c_str(), &width, &height);
    if (!pixels) {
        EXPECT_EQ(width, -7);
        EXPECT_EQ(height, -9);
        return;
    }
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    modelbounds::touch(&pixels[bytes - 1]);
    std::free(pixels);
}

TEST(HostileInputs, CommittedOBJFilesGiveSoundModelsOrMessages) {
    for (const std::string& name : lines(hostileFiles(".obj"))) {
        SCOPED_TRACE(name);
        KivError error{};
        KivModel* model = kivReadOBJChecked((hostileDir + "/" + name).c_str(), &error);
        if (!model) {
            expectFailureMessage(error);
            continue;
        }
        expectSoundModel(model);
        kivDeleteModel(model);
    }
}

TEST(HostileInputs, CommittedMTLFilesGiveSoundTablesOrMessages) {
    for (const std::string& name : lines(hostileFiles(".mtl"))) {
        SCOPED_TRACE(name);
        KivModel* model = modelIn(hostileDir);
        KivError error{};
        if (kivReadMTLChecked(model, name.c_str(), &error))
            expectSoundMaterials(model);
        else
            expectFailureMessage(error);
        kivDeleteModel(model);
    }
}

TEST(HostileInputs, CommittedPPMFilesGiveWholeImagesOrNull) {
    for (const std::string& name : lines(hostileFiles(".ppm"))) {
        SCOPED_TRACE(name);
        readPPM(hostileDir + "/" + name);
    }
}

// Cases the committed files cannot hold: 100,000-character lines and tokens
// in every position a reader copies text from, and faces far longer than
// any buffer a reader might keep per face.
TEST(HostileInputs, GeneratedLongLinesTokensAndFaces) {
    TempDir dir;
    dir.write("a.mtl", aLibrary);
    dir.write("b.mtl", bLibrary);
    const std::string sourcepath = dir.file("long.obj");
    const std::string longWord(100000, 'x');
    const std::string longNumber(100000, '7');
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

    std::string tenThousand;
    for (int k = 1; k <= 10000; ++k) tenThousand += "v " + std::to_string(k) + " 0 0\n";
    std::string fanV = "f", fanVN = "f";
    for (int k = 1; k <= 10000; ++k) {
        fanV += " " + std::to_string(k);
        fanVN += " " + std::to_string(k) + "//1";
    }

    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"comment line", "#" + longWord + "\n" + triangle + "f 1 2 3\n"},
        {"keyword token", triangle + "v" + longWord + "\n"},
        {"unknown token", "x" + longWord + " 1 2\n" + triangle + "f 1 2 3\n"},
        {"group name", triangle + "g " + longWord + "\nf 1 2 3\n"},
        {"group name at end", triangle + "f 1 2 3\ng " + longWord},
        {"usemtl name", "mtllib a.mtl\n" + triangle + "usemtl " + longWord + "\nf 1 2 3\n"},
        {"mtllib name", "mtllib " + longWord + "\n" + triangle + "f 1 2 3\n"},
        {"vertex number", "v " + longNumber + " 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
        {"fraction digits", "v 0." + longNumber + " 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
        {"corner index", triangle + "f 1 2 " + longNumber + "\n"},
        {"corner token", triangle + "f 1/" + longNumber + "/1 2 3\n"},
        {"blanks inside a face", triangle + "f 1" + std::string(100000, ' ') + "2 3\n"},
        {"ten thousand corners", tenThousand + fanV + "\n"},
        {"ten thousand v//n corners", tenThousand + "vn 0 0 1\n" + fanVN + "\n"},
        {"ten thousand corners, no vertices", fanV + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        parseOBJ(c.text, sourcepath);
    }

    const struct {
        const char* name;
        std::string text;
    } libraries[] = {
        {"newmtl name", "newmtl " + longWord + "\nKd 1 0 0\n"},
        {"newmtl name at end", "newmtl a\nnewmtl " + longWord},
        {"colour number", "newmtl a\nKd " + longNumber + " 0 0\n"},
        {"keyword token", "K" + longWord + "\nnewmtl b\n"},
    };
    for (const auto& c : libraries) {
        SCOPED_TRACE(c.name);
        parseMTL(c.text);
    }
}

// A library name that reaches a pipe must fail at once rather than wait for
// a writer (a device such as /dev/zero is a committed case).
TEST(HostileInputs, LibraryNamingAPipeFails) {
#ifdef _WIN32
    GTEST_SKIP() << "no named pipes in the file system on Windows";
#else
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("pipe.mtl").c_str(), 0600), 0);
    const std::string text = "mtllib pipe.mtl\nv 0 0 0\nf 1 1 1\n";
    KivError error{};
    KivModel* model = kivParseOBJ(text.data(), text.size(), dir.file("pipe.obj").c_str(), &error);
    ASSERT_EQ(model, nullptr);
    EXPECT_EQ(std::string(error.message),
              "kivReadMTL() failed: can't open material file \"" + dir.file("pipe.mtl") + "\".\n");
#endif
}

// A fan of n corners is n - 2 triangles however long the face.
TEST(HostileInputs, TenThousandCornerFaceKeepsEveryTriangle) {
    std::string text;
    for (int k = 1; k <= 10000; ++k) text += "v " + std::to_string(k) + " " + std::to_string(k % 7) + " 0\n";
    text += "f";
    for (int k = 1; k <= 10000; ++k) text += " " + std::to_string(k);
    text += "\n";
    KivError error{};
    KivModel* model = kivParseOBJ(text.data(), text.size(), "fan.obj", &error);
    ASSERT_NE(model, nullptr) << error.message;
    ASSERT_EQ(model->trianglecount, 9998u);
    const KivTriangle& last = model->triangles[9997];
    EXPECT_EQ(last.vertexindices[0], 1u);
    EXPECT_EQ(last.vertexindices[1], 9999u);
    EXPECT_EQ(last.vertexindices[2], 10000u);
    expectSoundModel(model);
    kivDeleteModel(model);
}

// Every prefix of a file that uses each construct: cuts inside keywords,
// names, numbers, corners and line ends.
TEST(HostileInputs, EveryPrefixOfValidFilesIsReadSafely) {
    TempDir dir;
    dir.write("a.mtl", aLibrary);
    dir.write("b.mtl", bLibrary);
    const std::string obj =
        "# all forms\nmtllib a.mtl b.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nvt 0 0\nvt 1 1\n"
        "g front\nusemtl green\nf 1 2 3\nf 1/1 2/2 3/1\nf 1//1 2//1 3//1\nf 1/1/1 2/2/1 3/1/1 4/2/1\n"
        "g back\nusemtl default\ns off\nf 4 3 2 1\n";
    for (size_t n = 0; n <= obj.size(); ++n) {
        SCOPED_TRACE("OBJ prefix of " + std::to_string(n) + " bytes");
        parseOBJ(obj.substr(0, n), dir.file("prefix.obj"));
    }

    const std::string mtl = "Kd 1 0 0\nnewmtl a\nKa 0.1 0.2 0.3\nKd 1 1 1\nKs 0 0 1\nNs 500\nnewmtl b c\nillum 2\n";
    for (size_t n = 0; n <= mtl.size(); ++n) {
        SCOPED_TRACE("MTL prefix of " + std::to_string(n) + " bytes");
        parseMTL(mtl.substr(0, n));
    }

    const std::string ppm = std::string("P6\n# comment\n2 1\n255\n") + std::string("\1\2\3\4\5\6", 6);
    for (size_t n = 0; n <= ppm.size(); ++n) {
        SCOPED_TRACE("PPM prefix of " + std::to_string(n) + " bytes");
        readPPM(dir.write("prefix.ppm", ppm.substr(0, n)));
    }
}

}  // namespace
