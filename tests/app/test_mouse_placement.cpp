// Light placement from left clicks in the main view: the truncating grid and
// which light moves.
#include <GL/glut.h>
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "callbacks.h"
#include "mouse_placement.h"
#include "scene_state.h"

namespace {

// A click in window pixels, y counted down from the top, and the grid cell expected for it, y
// counted up.
struct GridCase {
    int x, y;
    float gridX, gridY;
};

// The grid has 50 pixels to a step around (400, 300), with the fraction dropped: x 799 gives 399 /
// 50 = 7.98, so 7, while x 0 gives exactly -8. Dropping toward zero makes column 0 wider than the
// others, from x 351 to 449.
TEST(PlacementGrid, TruncatesTowardZeroAroundTheCentre) {
    const GridCase cases[] = {
        {400, 300, 0, 0}, {0, 0, -8, 6},    {799, 599, 7, -5}, {0, 599, -8, -5},  {799, 0, 7, 6},   {449, 300, 0, 0},
        {450, 300, 1, 0}, {351, 300, 0, 0}, {350, 300, -1, 0}, {349, 300, -1, 0}, {400, 349, 0, 0}, {400, 350, 0, -1},
        {400, 251, 0, 0}, {400, 250, 0, 1}, {400, 249, 0, 1},  {400, 200, 0, 2},
    };
    for (const GridCase& c : cases) {
        // Starts outside the grid's range, so an output left unwritten fails the comparison.
        float gridX = -99, gridY = -99;
        placementGrid(c.x, c.y, &gridX, &gridY);
        EXPECT_EQ(gridX, c.gridX) << "(" << c.x << ", " << c.y << ")";
        EXPECT_EQ(gridY, c.gridY) << "(" << c.x << ", " << c.y << ")";
    }
}

void setPosition(float* position, float x, float y, float z) {
    position[0] = x;
    position[1] = y;
    position[2] = z;
    position[3] = 0;
}

// A click changes z on all three lights, so the cases need a common start again before each one.
void resetPositions() {
    setPosition(directionalLightPosition, 0, 3, 3.5f);
    setPosition(pointLightPosition, 0, 3, 3.5f);
    setPosition(spotLightPosition, 0, 3, 3.5f);
}

void expectPosition(const float* position, float x, float y, float z) {
    EXPECT_EQ(position[0], x);
    EXPECT_EQ(position[1], y);
    EXPECT_EQ(position[2], z);
}

TEST(MainClick, MovesOnlyTheSelectedLightAndLowersAllThree) {
    struct Case {
        int selected;
        float* moved;
    };
    // The ambient light has no position to move; nullptr matches no entry of `all`, so that case
    // expects only the lowering.
    const Case cases[] = {
        {LIGHT_DIRECTIONAL, directionalLightPosition},
        {LIGHT_POINT, pointLightPosition},
        {LIGHT_SPOT, spotLightPosition},
        {LIGHT_AMBIENT, nullptr},
    };
    float* all[] = {directionalLightPosition, pointLightPosition, spotLightPosition};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        resetPositions();
        // The selected light moves whether it is on or off.
        directionalLightOn = 0;
        pointLightOn = 0;
        spotLightOn = 0;
        selectedLight = c.selected;
        // The corner (0, 0) maps to cell (-8, 6); z drops from 3.5 to 2 even on the lights that
        // keep their x and y.
        applyMainClick(0, 0);
        for (float* position : all) {
            if (position == c.moved) {
                expectPosition(position, -8, 6, 2);
            } else {
                expectPosition(position, 0, 3, 2);
            }
        }
    }
}

TEST(MainMouse, LeftPressAndReleaseEachPlaceOtherButtonsDoNothing) {
    startApp();
    resetPositions();
    selectedLight = LIGHT_SPOT;
    mainMouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 0, 0);
    mainMouse(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 0, 0);
    // z still at 3.5 shows that the lowering did not run either.
    expectPosition(spotLightPosition, 0, 3, 3.5f);

    mainMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0);
    expectPosition(spotLightPosition, -8, 6, 2);
    // Released at the opposite corner, so the second placement can be told from the first.
    mainMouse(GLUT_LEFT_BUTTON, GLUT_UP, 799, 599);
    expectPosition(spotLightPosition, 7, -5, 2);
}

}  // namespace
