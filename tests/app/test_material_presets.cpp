// What a material preset does: the menu's choice reaches OpenGL as the
// object's material and shows in the colour the object is drawn in.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app_fixture.h"
#include "callbacks.h"
#include "main_view.h"
#include "material_presets.h"
#include "menu_commands.h"
#include "scene_state.h"
#include "start_state.h"

namespace {

// The object's material as the frame left it in OpenGL: the walls and
// markers come before the object, and nothing after it sets a material.
struct DrawnMaterial {
    float diffuse[4], specular[4], emission[4], shininess;
};

DrawnMaterial drawnMaterial() {
    renderMain();
    DrawnMaterial drawn;
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, drawn.diffuse);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, drawn.specular);
    glGetMaterialfv(GL_FRONT, GL_EMISSION, drawn.emission);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &drawn.shininess);
    return drawn;
}

// The object's colour after a second frame (the first lights the walls as
// the frame before left them).
Rgb objectColour() {
    renderMain();
    return brightestAtCentre(renderMain());
}

// Every entry of the materials menu: the object is drawn with its row's
// diffuse, specular and shininess and no emission, whatever was drawn before.
TEST(MaterialPresets, EachMenuChoiceIsTheDrawnMaterial) {
    startApp();
    setStartState();
    materialEmission[0] = 0.5f;
    for (int row = MATERIAL_COUNT - 1; row >= 0; --row) {
        const MaterialRow& expected = materialRows[row];
        SCOPED_TRACE(expected.name);
        menuSelect(MENU_MATERIAL_BASE + row);
        const DrawnMaterial drawn = drawnMaterial();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(drawn.diffuse[i], expected.preset.diffuse[i]) << "diffuse " << i;
            EXPECT_EQ(drawn.specular[i], expected.preset.specular[i]) << "specular " << i;
            EXPECT_EQ(drawn.emission[i], 0) << "emission " << i;
        }
        EXPECT_EQ(drawn.shininess, expected.preset.shininess);
    }
}

// The presets people check by eye look like their names under the white
// point light: emerald green, ruby red, chrome grey, gold warm.
TEST(MaterialPresets, ObjectTakesThePresetsColour) {
    startApp();
    setStartState();
    currentShape = SHAPE_SPHERE;
    struct Look {
        const char* name;
        bool (*holds)(const Rgb&);
    };
    const Look looks[] = {
        {"Emerald", [](const Rgb& p) { return p.g > p.r + 60 && p.g > p.b + 60; }},
        {"Ruby", [](const Rgb& p) { return p.r > p.g + 60 && p.r > p.b + 60; }},
        {"Chrome", [](const Rgb& p) { return p.r > 60 && std::abs(p.r - p.g) <= 3 && std::abs(p.g - p.b) <= 3; }},
        {"Gold", [](const Rgb& p) { return p.r > p.b + 60 && p.g > p.b + 30; }},
    };
    for (const Look& look : looks) {
        int row = 0;
        while (row < MATERIAL_COUNT && std::string(materialRows[row].name) != look.name) ++row;
        ASSERT_LT(row, MATERIAL_COUNT) << look.name;
        menuSelect(MENU_MATERIAL_BASE + row);
        const Rgb p = objectColour();
        EXPECT_TRUE(look.holds(p)) << look.name << ": " << p.r << "," << p.g << "," << p.b;
    }
}

TEST(MaterialPresets, RowsOutsideTheTableChangeNothing) {
    currentMaterial = 3;
    selectMaterialPreset();
    for (int row : {-1, MATERIAL_COUNT, 200}) {
        currentMaterial = row;
        selectMaterialPreset();
        EXPECT_EQ(materialDiffuse[0], materialRows[3].preset.diffuse[0]) << "row " << row;
        EXPECT_EQ(materialShininess, materialRows[3].preset.shininess) << "row " << row;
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
    EXPECT_EQ(materialDiffuse[0], materialRows[0].preset.diffuse[0]) << "the first row at the start";
    materialOn = 0;
    currentMaterial = 10;
    renderMain();
    EXPECT_EQ(materialDiffuse[1], materialRows[0].preset.diffuse[1]);
    materialOn = 1;
    renderMain();
    EXPECT_EQ(materialDiffuse[1], materialRows[10].preset.diffuse[1]) << "row 10 once the material is on";
}

}  // namespace
