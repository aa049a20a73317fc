// Group creation and lookup, material lookup and deletion on small models
// built in memory.
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "kiv/test_support.h"

namespace {

// Exercises group and material records on models built by hand, without reading a file. emptyModel
// gives a zeroed record, on which addMaterials and kivEnsureGroup hang materials and groups.
// Strings are heap copies rather than literals because the model owns them, and each test that
// builds a model ends by handing it to kivDeleteModel.
KivModel* emptyModel() {
    KivModel* model = static_cast<KivModel*>(std::calloc(1, sizeof(KivModel)));
    model->sourcepath = copyString("memory.obj");
    return model;
}

// Overwrites the count and the array pointer without releasing earlier ones, so call it at most
// once per model.
void addMaterials(KivModel* model, std::initializer_list<const char*> names) {
    model->materialcount = static_cast<unsigned int>(names.size());
    model->materials = static_cast<KivMaterial*>(std::calloc(names.size(), sizeof(KivMaterial)));
    unsigned int i = 0;
    for (const char* name : names) model->materials[i++].name = copyString(name);
}

TEST(Records, EnsureGroupCreatesAtTheHeadOnce) {
    KivModel* model = emptyModel();
    KivGroup* first = kivEnsureGroup(model, "default");
    kivEnsureGroup(model, "a");
    KivGroup* b = kivEnsureGroup(model, "b");
    // Asking again for a known name must return the same record, so five calls leave only three
    // groups.
    EXPECT_EQ(kivEnsureGroup(model, "default"), first);
    EXPECT_EQ(kivEnsureGroup(model, "b"), b);
    EXPECT_EQ(model->groupcount, 3u);

    std::string order;
    for (const KivGroup* g = model->groups; g; g = g->next) order += std::string(g->name) + ",";
    EXPECT_EQ(order, "b,a,default,");
    EXPECT_EQ(b->material, 0u);
    EXPECT_EQ(b->trianglecount, 0u);
    EXPECT_EQ(b->triangles, nullptr);

    // The list reads b, a, default, so "a" is the node after the head. The three lookups below
    // miss by case, by a missing last letter and by an empty name.
    EXPECT_EQ(kivLookupGroup(model, "a"), model->groups->next);
    EXPECT_EQ(kivLookupGroup(model, "A"), nullptr);
    EXPECT_EQ(kivLookupGroup(model, "defaul"), nullptr);
    EXPECT_EQ(kivLookupGroup(model, ""), nullptr);
    kivDeleteModel(model);
}

TEST(Records, FindMaterialTakesTheFirstExactMatch) {
    KivModel* model = emptyModel();
    // "red" sits at 1 and 3, so a search that kept the last match would return 3.
    addMaterials(model, {"default", "red", "Blue", "red"});
    struct Case {
        const char* name;
        unsigned int index;
        const char* output;
    } cases[] = {
        {"red", 1, ""},
        {"Blue", 2, ""},
        {"default", 0, ""},
        {"blue", 0, "kivFindMaterial():  can't find material \"blue\".\n"},
        {"re", 0, "kivFindMaterial():  can't find material \"re\".\n"},
    };
    // Index 0 is both the hit for "default" and the result of a miss, so only the printed message
    // tells them apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        EXPECT_EQ(kivFindMaterial(model, c.name), c.index);
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
    }
    kivDeleteModel(model);

    // With no materials at all the result is still 0, although no entry 0 exists; callers must
    // check the count before using it.
    model = emptyModel();
    testing::internal::CaptureStdout();
    EXPECT_EQ(kivFindMaterial(model, "default"), 0u);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "kivFindMaterial():  can't find material \"default\".\n");
    kivDeleteModel(model);
}

// A model holding only what makeModel gives (no normals, texture
// coordinates, facet normals, materials or library name) is released whole;
// the sanitizer build checks that nothing leaks or is freed twice.
TEST(Records, DeleteReleasesASparseModel) {
    kivDeleteModel(makeModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}}));
    kivDeleteModel(emptyModel());
    // The opposite mix: groups, a material and a library name, but no vertices or triangles.
    KivModel* model = emptyModel();
    kivEnsureGroup(model, "default");
    kivEnsureGroup(model, "other");
    addMaterials(model, {"default"});
    model->libraryname = copyString("a.mtl");
    kivDeleteModel(model);
}

// Each statement runs in a child process, so the abort there leaves this process running.
TEST(RecordsDeath, NullModelIsACallersError) {
    EXPECT_DEATH(kivLookupGroup(nullptr, "a"), "precondition `model' failed");
    EXPECT_DEATH(kivEnsureGroup(nullptr, "a"), "precondition `model' failed");
    EXPECT_DEATH(kivDeleteModel(nullptr), "precondition `model' failed");
}

}  // namespace
