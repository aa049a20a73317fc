// The model files the generator writes for the application, read back with
// the library: clean reads with real materials, the face forms and polygons
// each file is meant to show, the football's panels, and repeatable output.
#ifdef TARNOWEL_MAKE_MODELS

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "kiv/test_support.h"

namespace {

// The eight files, generated once per test process.
const TempDir& models() {
    EXPECT_TRUE(generatedModels().made);
    return generatedModels().dir;
}

struct ModelCase {
    const char* file;
    const char* library;
    bool normals;    // faces carry normals (v//n or v/t/n)
    bool texcoords;  // faces carry texture coordinates (v/t or v/t/n)
    bool polygons;   // faces of more than three corners are kept
    unsigned int leastTriangles;
};

const ModelCase modelCases[] = {
    {"woman.obj", "woman.mtl", true, false, false, 50000},
    {"dwarf_attack.obj", "dwarf_attack.mtl", false, false, false, 2000},
    {"streetlight.obj", "streetlight.mtl", false, false, true, 1000},
    {"bottle.obj", "bottle.mtl", true, true, false, 1000},
    {"wizard.obj", "wizard.mtl", false, true, true, 2000},
    {"ch10.obj", "ch10.mtl", true, false, true, 500},
    {"soccerball.obj", "soccerball.mtl", true, false, true, 1000},
    {"book.obj", "book.mtl", true, true, true, 100},
};

class ModelFile : public testing::TestWithParam<ModelCase> {};

// Read, fitted and smoothed as the application does it, without a word on
// either stream; every group with faces has a material of its own library.
TEST_P(ModelFile, ReadsBackCleanlyWithItsMaterials) {
    const ModelCase& c = GetParam();
    std::string path = models().file(c.file);
    KivError error{};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    KivModel* model = kivReadOBJChecked(path.c_str(), &error);
    if (model) {
        kivFitToUnitCube(model);
        kivFacetNormals(model);
        kivVertexNormals(model, 90.0f);
    }
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(model, nullptr) << error.message;
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");

    ASSERT_NE(model->libraryname, nullptr);
    EXPECT_STREQ(model->libraryname, c.library);
    EXPECT_GE(model->trianglecount, c.leastTriangles);
    std::set<unsigned int> materials;
    unsigned int filled = 0;
    for (const KivGroup* g = model->groups; g; g = g->next) {
        if (g->trianglecount == 0) continue;
        ++filled;
        EXPECT_NE(g->material, 0u) << "group" << g->name << " has no material of its own";
        materials.insert(g->material);
    }
    EXPECT_GE(filled, 3u);
    EXPECT_GE(materials.size(), 2u);

    // Smoothing found a unit normal for every corner: no triangle without area.
    for (unsigned int k = 1; k <= model->normalcount; ++k) {
        const float* n = model->normals + 3 * k;
        ASSERT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-3f) << "normal " << k;
    }
    kivDeleteModel(model);
}

// Every face line uses the file's form; polygon files keep larger faces.
TEST_P(ModelFile, FacesUseTheFileForm) {
    const ModelCase& c = GetParam();
    std::istringstream text(readFile(models().file(c.file)));
    std::string line;
    unsigned int faces = 0, largest = 0;
    while (std::getline(text, line)) {
        if (line.compare(0, 2, "f ") != 0) continue;
        ++faces;
        std::istringstream corners(line.substr(2));
        std::string corner;
        unsigned int count = 0;
        while (corners >> corner) {
            ++count;
            size_t slashes = std::count(corner.begin(), corner.end(), '/');
            bool doubled = corner.find("//") != std::string::npos;
            bool normals = doubled || slashes == 2;
            bool texcoords = slashes >= 1 && !doubled;
            ASSERT_EQ(normals, c.normals) << line;
            ASSERT_EQ(texcoords, c.texcoords) << line;
        }
        largest = std::max(largest, count);
    }
    EXPECT_GT(faces, 0u);
    if (c.polygons)
        EXPECT_GT(largest, 3u);
    else
        EXPECT_EQ(largest, 3u);
}

std::string caseName(const testing::TestParamInfo<ModelCase>& param) {
    std::string name = param.param.file;
    name = name.substr(0, name.find('.'));
    name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
    return name;
}

INSTANTIATE_TEST_SUITE_P(Generated, ModelFile, testing::ValuesIn(modelCases), caseName);

// The football keeps its 12 black pentagons and 20 white hexagons as faces.
TEST(ModelFiles, FootballHasTwelvePentagonsAndTwentyHexagons) {
    std::istringstream text(readFile(models().file("soccerball.obj")));
    std::string line, material;
    std::map<std::string, std::map<unsigned int, unsigned int>> sizes;  // material -> corners -> faces
    while (std::getline(text, line)) {
        if (line.compare(0, 7, "usemtl ") == 0) material = line.substr(7);
        if (line.compare(0, 2, "f ") != 0) continue;
        std::istringstream corners(line.substr(2));
        std::string corner;
        unsigned int count = 0;
        while (corners >> corner) ++count;
        if (count >= 5) ++sizes[material][count];
    }
    std::map<std::string, std::map<unsigned int, unsigned int>> expected = {{"black_leather", {{5, 12}}},
                                                                            {"white_leather", {{6, 20}}}};
    EXPECT_EQ(sizes, expected);
}

// Two runs write the same bytes, so the build's output does not drift.
TEST(ModelFiles, GenerationIsRepeatable) {
    TempDir again;
    ASSERT_TRUE(runModelGenerator(again.path));
    for (const ModelCase& c : modelCases) {
        EXPECT_EQ(readFile(again.file(c.file)), readFile(models().file(c.file))) << c.file;
        EXPECT_EQ(readFile(again.file(c.library)), readFile(models().file(c.library))) << c.library;
    }
}

}  // namespace

#endif
