// The preset table and how a row reaches the object's material.
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "main_view.h"
#include "material_presets.h"
#include "scene_state.h"
#include "start_state.h"

namespace {

// Expected values written out apart from the table under test. Only the first specular component
// is kept here; the test compares the other three with the table itself.
struct PresetRow {
    int row;
    const char* name;
    float diffuse[4];
    float specular0;
    float shininess;
};

// Rows at both ends and the ones people check by eye; each decimal as written.
const PresetRow presetRows[] = {
    {0, "Brass", {0.780392f, 0.568627f, 0.113725f, 1}, 0.992157f, 27.8974f},
    {3, "Chrome", {0.4f, 0.4f, 0.4f, 1}, 0.774597f, 76.8f},
    {7, "Pewter", {0.427451f, 0.470588f, 0.541176f, 1}, 0.333333f, 9.84615f},
    {9, "Polished_Silver", {0.2775f, 0.2775f, 0.2775f, 1}, 0.773911f, 89.6f},
    {10, "Emerald", {0.07568f, 0.61424f, 0.07568f, 0.55f}, 0.633f, 76.8f},
    {13, "Pearl", {1, 0.829f, 0.829f, 0.922f}, 0.296648f, 11.264f},
    {14, "Ruby", {0.61424f, 0.04136f, 0.04136f, 0.55f}, 0.727811f, 76.8f},
};

TEST(MaterialPresets, SelectingARowFillsTheObjectMaterialWithoutEmission) {
    for (const PresetRow& expected : presetRows) {
        SCOPED_TRACE(expected.name);
        EXPECT_STREQ(materialNames[expected.row], expected.name);
        // Filled with a nonzero value first, so the zeros expected below can only come from the
        // selection.
        for (float& e : materialEmission) e = 0.5f;
        currentMaterial = expected.row;
        selectMaterialPreset();
        for (int i = 0; i < 4; ++i) {
            // Exact comparison works because a preset is copied without arithmetic, and the same
            // decimal gives the same float on both sides.
            EXPECT_EQ(materialDiffuse[i], expected.diffuse[i]) << "diffuse " << i;
            // This shows only that the row was copied; the literal specular0 check after the loop
            // ties the first component to a known number.
            EXPECT_EQ(materialSpecular[i], materialPresets[expected.row].specular[i]);
            EXPECT_EQ(materialEmission[i], 0) << "emission " << i;
        }
        EXPECT_EQ(materialSpecular[0], expected.specular0);
        EXPECT_EQ(materialShininess, expected.shininess);
    }
    EXPECT_EQ(materialPresets[12].ambient[0], 0.05375f) << "Obsidian's ambient, kept in the row";
}

TEST(MaterialPresets, RowsOutsideTheTableChangeNothing) {
    // Loads Chrome as a known state, with diffuse 0.4 and shininess 76.8. The rows tried next lie
    // just below the table, just past its end and far beyond it, and each must leave those numbers
    // alone.
    currentMaterial = 3;
    selectMaterialPreset();
    for (int row : {-1, MATERIAL_COUNT, 200}) {
        currentMaterial = row;
        selectMaterialPreset();
        EXPECT_EQ(materialDiffuse[0], 0.4f) << "row " << row;
        EXPECT_EQ(materialShininess, 76.8f) << "row " << row;
    }
}

TEST(MaterialPresets, WhitePresetIsWhiteWithShininessTen) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(whitePreset.ambient[i], 1);
        EXPECT_EQ(whitePreset.diffuse[i], 1);
        EXPECT_EQ(whitePreset.specular[i], 1);
    }
    EXPECT_EQ(whitePreset.shininess, 10);
}

// A frame takes the selected row only while the material is on.
TEST(MaterialPresets, ChoiceMadeWhileTheMaterialIsOffWaitsForItToBeOn) {
    startApp();
    setStartState();
    renderMain();
    EXPECT_EQ(materialDiffuse[0], materialPresets[0].diffuse[0]) << "Brass at the start";
    materialOn = 0;
    // Only the index changes here, without a call to selectMaterialPreset, so it is left to
    // renderMain to load the row.
    currentMaterial = 10;
    renderMain();
    // Green tells the two presets apart: 0.568627 for Brass against 0.61424 for Emerald. Brass
    // must still be loaded although row 10 is already chosen.
    EXPECT_EQ(materialDiffuse[1], materialPresets[0].diffuse[1]);
    materialOn = 1;
    // The row chosen earlier is picked up by this frame without being chosen again.
    renderMain();
    EXPECT_EQ(materialDiffuse[1], 0.61424f) << "Emerald once the material is on";
}

}  // namespace
