// The panel's mouse regions: every region, its shared borders and the order
// of the tests, driven through applyPanelClick with tables of points.
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <string>

#include "app_fixture.h"
#include "callbacks.h"
#include "panel_input.h"
#include "scene_state.h"

namespace {

// A real-valued step as the panel applies it: in double, stored as float.
float stepped(float value, double amount) { return static_cast<float>(static_cast<double>(value) + amount); }

// Writes four components, so the array passed in must hold at least four floats: red, green, blue,
// then alpha.
void setColour(float* colour, float r, float g, float b, float a) {
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
    colour[3] = a;
}

// The tests share the program's global state, so each table row calls this before its click and no
// row depends on the one before. The start values differ from what the reset regions write: the
// eye is at (1, 1, 5) against (0, 0, 8), and the cutoff is 100 against 120. A reset therefore
// always shows.
void resetPanelState() {
    setLights(0, 0, 0, 0);
    selectedLight = LIGHT_POINT;
    eyePosition[0] = 1;
    eyePosition[1] = 1;
    eyePosition[2] = 5;
    spotCutoff = 100;
    spotConstantAttenuation = 0.6f;
    spotLinearAttenuation = 0.4f;
    // Red, green and blue differ so that a step on the wrong channel is noticed, and alpha has a
    // value of its own to show that it is left alone. All four are exact in binary, as are the
    // results of steps of 0.5.
    setColour(ambientLightDiffuse, 0.25f, 0.5f, 0.75f, 0.125f);
    setColour(directionalLightDiffuse, 0.25f, 0.5f, 0.75f, 0.125f);
    setColour(pointLightDiffuse, 0.25f, 0.5f, 0.75f, 0.125f);
    setColour(spotLightDiffuse, 0.25f, 0.5f, 0.75f, 0.125f);
}

// Runs one click and returns what it printed. Google Test allows a single stdout capture at a
// time, so a caller must not have one open already. The click goes straight to applyPanelClick,
// without passing through the mouse callback.
std::string clickAndCapture(int x, int y) {
    testing::internal::CaptureStdout();
    applyPanelClick(x, y);
    return testing::internal::GetCapturedStdout();
}

// A point to click and the eye position expected after one click from (1, 1, 5).
struct CameraCase {
    const char* name;
    int x, y;
    float eye[3];
};

TEST(PanelClick, CameraPadAndZoomTakeTheFirstMatchingRegion) {
    // The eye starts at 1 in both x and y, so the same two values serve the vertical arrows and
    // the left and right ones.
    const float up = stepped(1, 0.05), down = stepped(1, -0.05);
    const float away = stepped(5, 0.3), closer = stepped(5, -0.3);
    // Regions include their borders, so neighbours share points and the order of the tests
    // decides. At (60, 160) down, left and centre all match, yet only y changes, to 0.95. The
    // centre loses each border listed here, so testing it earlier would turn those steps into
    // camera resets. The zoom boxes follow the same rule: x 160 belongs to both but only moves the
    // eye away.
    const CameraCase cases[] = {
        {"down arrow", 70, 170, {1, down, 5}},
        {"down arrow bottom edge", 80, 200, {1, down, 5}},
        {"down wins the corner it shares with left and centre", 60, 160, {1, down, 5}},
        {"up arrow", 70, 110, {1, up, 5}},
        {"up wins its border with the centre", 70, 140, {1, up, 5}},
        {"up wins the corner it shares with right", 80, 140, {1, up, 5}},
        {"right arrow", 110, 150, {up, 1, 5}},
        {"right wins its border with the centre", 80, 150, {up, 1, 5}},
        {"right arrow far edge", 120, 160, {up, 1, 5}},
        {"left arrow", 30, 150, {down, 1, 5}},
        {"left wins its border with the centre", 60, 150, {down, 1, 5}},
        {"left arrow far edge", 20, 140, {down, 1, 5}},
        {"centre square resets the camera", 70, 150, {0, 0, 8}},
        {"beside the pad", 121, 150, {1, 1, 5}},
        {"below the pad", 70, 201, {1, 1, 5}},
        {"zoom out box", 150, 110, {1, 1, away}},
        {"zoom out box left and top edges", 140, 100, {1, 1, away}},
        {"shared zoom border goes to zoom out only", 160, 120, {1, 1, away}},
        {"zoom in box", 170, 110, {1, 1, closer}},
        {"zoom in box right edge", 180, 115, {1, 1, closer}},
        {"left of the zoom boxes", 139, 110, {1, 1, 5}},
        {"under the zoom boxes", 170, 121, {1, 1, 5}},
    };
    for (const CameraCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetPanelState();
        // Camera and zoom clicks must also print nothing.
        EXPECT_EQ(clickAndCapture(c.x, c.y), "");
        // Exact comparison works because stepped() rounds the expected value in the same way as
        // the panel: added in double, then stored as float.
        EXPECT_EQ(eyePosition[0], c.eye[0]);
        EXPECT_EQ(eyePosition[1], c.eye[1]);
        EXPECT_EQ(eyePosition[2], c.eye[2]);
    }
}

// The click point and the four flags expected afterwards, starting with all lights off.
struct SwitchCase {
    const char* name;
    int x, y;
    int ambient, directional, point, spot;
};

TEST(PanelClick, SwitchesOnlySwitchOnAndSharedBordersSwitchBoth) {
    // Unlike the camera pad, the switches don't stop at the first match. At y 20 both the ambient
    // and the directional band contain the point, so one click turns on both lights.
    const SwitchCase cases[] = {
        {"ambient", 170, 10, 1, 0, 0, 0},
        {"ambient top corner", 160, 0, 1, 0, 0, 0},
        {"ambient and directional border", 170, 20, 1, 1, 0, 0},
        {"directional", 180, 30, 0, 1, 0, 0},
        {"directional and point border", 160, 40, 0, 1, 1, 0},
        {"point", 170, 50, 0, 0, 1, 0},
        {"point and spot border", 175, 60, 0, 0, 1, 1},
        {"spot bottom edge", 180, 80, 0, 0, 0, 1},
        {"right of the switches", 181, 10, 0, 0, 0, 0},
        {"below the switches", 170, 81, 0, 0, 0, 0},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetPanelState();
        // Replaces the LIGHT_POINT left by the reset. A panel switch must not move the selection,
        // whereas the menu's directional and spot toggles do select their light.
        selectedLight = LIGHT_AMBIENT;
        EXPECT_EQ(clickAndCapture(c.x, c.y), "");
        EXPECT_EQ(ambientLightOn, c.ambient);
        EXPECT_EQ(directionalLightOn, c.directional);
        EXPECT_EQ(pointLightOn, c.point);
        EXPECT_EQ(spotLightOn, c.spot);
        EXPECT_EQ(selectedLight, LIGHT_AMBIENT);
    }

    // A switch that is on stays on.
    resetPanelState();
    // Starting from 1 tells setting apart from toggling: a toggle would leave 0 here.
    pointLightOn = 1;
    applyPanelClick(170, 50);
    EXPECT_EQ(pointLightOn, 1);
}

// Expected cutoff and attenuations after one click, with the spot light on or off as spotOn says.
struct SpotCase {
    const char* name;
    int spotOn;
    int x, y;
    int cutoff;
    float constant, linear;
};

TEST(PanelClick, SpotBlockActsOnlyWhileTheSpotLightIsOn) {
    // These repeat the attenuations set in resetPanelState and must change together with them.
    const float c0 = 0.6f, l0 = 0.4f;
    // The left column lowers a value and the right one raises it; the cutoff moves by 2 and the
    // attenuations by 0.2. At x 160 both columns apply, so the expected value is stepped down and
    // then up, with float rounding after each step. The rows exclude each other: y 260 changes
    // only the cutoff, y 280 only the constant term. At y 240 the reset's 120 must be what
    // remains, not 98 or 118.
    const SpotCase cases[] = {
        {"cutoff down", 1, 150, 250, 98, c0, l0},
        {"cutoff up", 1, 170, 250, 102, c0, l0},
        {"cutoff and constant border goes to the cutoff", 1, 145, 260, 98, c0, l0},
        {"constant down", 1, 150, 270, 100, stepped(c0, -0.2), l0},
        {"constant up on its border with linear", 1, 180, 280, 100, stepped(c0, 0.2), l0},
        {"linear down", 1, 140, 290, 100, c0, stepped(l0, -0.2)},
        {"linear up at the bottom edge", 1, 170, 300, 100, c0, stepped(l0, 0.2)},
        {"both columns at x 160 cancel", 1, 160, 270, 100, stepped(stepped(c0, -0.2), 0.2), l0},
        {"reset", 1, 160, 230, 120, 1, 0},
        {"reset top edge", 1, 140, 220, 120, 1, 0},
        {"the cutoff's top border also resets", 1, 150, 240, 120, 1, 0},
        {"right of the block", 1, 181, 250, 100, c0, l0},
        {"off: cutoff", 0, 150, 250, 100, c0, l0},
        {"off: reset", 0, 160, 230, 100, c0, l0},
    };
    for (const SpotCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetPanelState();
        // Must follow the reset, which turns every light off.
        spotLightOn = c.spotOn;
        EXPECT_EQ(clickAndCapture(c.x, c.y), "");
        EXPECT_EQ(spotCutoff, c.cutoff);
        EXPECT_EQ(spotConstantAttenuation, c.constant);
        EXPECT_EQ(spotLinearAttenuation, c.linear);
    }

    // No limits: the cutoff passes below 0.
    resetPanelState();
    spotLightOn = 1;
    // One step of 2 takes 1 straight to -1, so a stop at 0 would be noticed.
    spotCutoff = 1;
    applyPanelClick(150, 250);
    EXPECT_EQ(spotCutoff, -1);
}

// The unnamed namespace keeps this type separate from the SelectCase in test_menus.cpp.
struct SelectCase {
    int x, y;
    int selected;
};

TEST(PanelClick, LetterColumnSelectsWithLaterRowsOverwriting) {
    const int unchanged = LIGHT_DIRECTIONAL;
    // The column spans x 0 to 20, and a new row takes over every 20 pixels: y 23 still selects
    // ambient, y 24 directional. No row follows the spot light's, so its band runs on to y 104.
    const SelectCase cases[] = {
        {10, 3, unchanged},          {10, 4, LIGHT_AMBIENT}, {0, 23, LIGHT_AMBIENT}, {10, 24, LIGHT_DIRECTIONAL},
        {10, 43, LIGHT_DIRECTIONAL}, {10, 44, LIGHT_POINT},  {20, 63, LIGHT_POINT},  {10, 64, LIGHT_SPOT},
        {10, 84, LIGHT_SPOT},        {10, 104, LIGHT_SPOT},  {10, 105, unchanged},   {21, 10, unchanged},
    };
    for (const SelectCase& c : cases) {
        // These cases have no name, so the coordinates identify a failing one.
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        resetPanelState();
        selectedLight = unchanged;
        applyPanelClick(c.x, c.y);
        EXPECT_EQ(selectedLight, c.selected);
    }
    // Selection ignores whether the light is on.
    resetPanelState();
    applyPanelClick(10, 10);
    EXPECT_EQ(selectedLight, LIGHT_AMBIENT);
    EXPECT_EQ(ambientLightOn, 0);
}

// Lights that are on, the click point, the expected colours of three lights and the exact text
// printed. The spot light needs no expected colour because no case changes it.
struct ColourCase {
    const char* name;
    int ambient, directional, point, spot;
    int x, y;
    float ambientRgb[3], directionalRgb[3], pointRgb[3];
    const char* output;
};

TEST(PanelClick, ColourSwatchesEditOnlyLightsThatAreOn) {
    // Must match the colours set in resetPanelState.
    const float r = 0.25f, g = 0.5f, b = 0.75f;
    // Steps are not limited to the range 0 to 1: red goes down to -0.25 and blue up to 1.25.
    const float rUp = stepped(r, 0.5), rDown = stepped(r, -0.5);
    const float gUp = stepped(g, 0.5), bUp = stepped(b, 0.5), bDown = stepped(b, -0.5);
    // Swatches are 20 pixels wide from x 20, in the order red, green, blue, white, black, yellow,
    // and include both borders. A shared border runs both edits from left to right: x 80 raises
    // blue, then white overwrites it with (1, 1, 1), and both messages appear. Each light's band
    // is split in half, upper adding and lower subtracting. Messages are compared character by
    // character, including their uneven spaces and colons.
    const ColourCase cases[] = {
        {"ambient red up", 1, 0, 0, 0, 30, 4, {rUp, g, b}, {r, g, b}, {r, g, b}, " ambient add red: \n"},
        {"the middle line counts as the upper half",
         1,
         0,
         0,
         0,
         30,
         14,
         {rUp, g, b},
         {r, g, b},
         {r, g, b},
         " ambient add red: \n"},
        {"ambient red down", 1, 0, 0, 0, 39, 15, {rDown, g, b}, {r, g, b}, {r, g, b}, " ambient subtract red: \n"},
        {"ambient green and blue",
         1,
         0,
         0,
         0,
         60,
         20,
         {r, stepped(g, -0.5), bDown},
         {r, g, b},
         {r, g, b},
         " ambient subtract green: \n ambient subtract blue: \n"},
        {"x 40 edits red and green",
         1,
         0,
         0,
         0,
         40,
         10,
         {rUp, gUp, b},
         {r, g, b},
         {r, g, b},
         " ambient add red: \n ambient add green: \n"},
        {"ambient blue then white",
         1,
         0,
         0,
         0,
         80,
         10,
         {1, 1, 1},
         {r, g, b},
         {r, g, b},
         " ambient add blue: \n ambient to white : \n"},
        {"white then black", 1, 0, 0, 0, 100, 24, {0, 0, 0}, {r, g, b}, {r, g, b}, " ambient to white : \n"},
        {"black then yellow", 1, 0, 0, 0, 120, 5, {1, 1, 0}, {r, g, b}, {r, g, b}, ""},
        {"right of the swatches", 1, 0, 0, 0, 141, 10, {r, g, b}, {r, g, b}, {r, g, b}, ""},
        {"above the bands", 1, 1, 1, 1, 30, 3, {r, g, b}, {r, g, b}, {r, g, b}, ""},
        {"y 24 is ambient's lower and directional's upper half",
         1,
         1,
         0,
         0,
         30,
         24,
         {rDown, g, b},
         {rUp, g, b},
         {r, g, b},
         " ambient subtract red: \ndirectional add \n"},
        {"directional red down", 0, 1, 0, 0, 30, 40, {r, g, b}, {rDown, g, b}, {r, g, b}, "directional subtract red\n"},
        {"directional green and blue",
         0,
         1,
         0,
         0,
         60,
         30,
         {r, g, b},
         {r, gUp, bUp},
         {r, g, b},
         "directional add green\ndirectional add blue\n"},
        {"directional white", 0, 1, 0, 0, 90, 30, {r, g, b}, {1, 1, 1}, {r, g, b}, "directional to white\n"},
        {"directional subtract green and blue",
         0,
         1,
         0,
         0,
         60,
         35,
         {r, g, b},
         {r, stepped(g, -0.5), bDown},
         {r, g, b},
         "directional subtract green\ndirectional subtract blue\n"},
        {"point red up", 0, 0, 1, 0, 20, 50, {r, g, b}, {r, g, b}, {rUp, g, b}, " point add red \n"},
        {"point red down", 0, 0, 1, 0, 30, 64, {r, g, b}, {r, g, b}, {rDown, g, b}, " point subtract red \n"},
        {"point green and blue",
         0,
         0,
         1,
         0,
         60,
         44,
         {r, g, b},
         {r, g, b},
         {r, gUp, bUp},
         " point add green\n point add blue\n"},
        {"point subtract green",
         0,
         0,
         1,
         0,
         50,
         60,
         {r, g, b},
         {r, g, b},
         {r, stepped(g, -0.5), b},
         " point subtract green\n"},
        {"point subtract blue", 0, 0, 1, 0, 70, 60, {r, g, b}, {r, g, b}, {r, g, bDown}, " point subtract blue\n"},
        {"point white prints nothing", 0, 0, 1, 0, 90, 50, {r, g, b}, {r, g, b}, {1, 1, 1}, ""},
        {"a light that is off is not edited", 0, 1, 0, 1, 30, 10, {r, g, b}, {r, g, b}, {r, g, b}, ""},
        {"the spot row has no colour band", 1, 1, 1, 1, 30, 70, {r, g, b}, {r, g, b}, {r, g, b}, ""},
        {"all lights off", 0, 0, 0, 0, 30, 50, {r, g, b}, {r, g, b}, {r, g, b}, ""},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetPanelState();
        // Set after the reset, because swatches act only on lights that are on.
        setLights(c.ambient, c.directional, c.point, c.spot);
        EXPECT_EQ(clickAndCapture(c.x, c.y), c.output);
        const float* actual[3] = {ambientLightDiffuse, directionalLightDiffuse, pointLightDiffuse};
        const float* expected[3] = {c.ambientRgb, c.directionalRgb, c.pointRgb};
        for (int light = 0; light < 3; ++light) {
            for (int i = 0; i < 3; ++i) EXPECT_EQ(actual[light][i], expected[light][i]) << light << "/" << i;
            // White, black and yellow replace the whole colour, yet alpha must keep its start
            // value.
            EXPECT_EQ(actual[light][3], 0.125f) << "alpha of " << light;
        }
        // Checked in every case, including those with the spot light on.
        const float spotUntouched[4] = {r, g, b, 0.125f};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(spotLightDiffuse[i], spotUntouched[i]);
    }
}

// Press and release each run the whole handler, so a click at rest steps twice.
TEST(PanelMouse, ClickAtRestAppliesEveryStepTwice) {
    // panelMouse is the window callback, so the application is started first; the PanelClick tests
    // above do without it.
    startApp();
    resetPanelState();
    // Both lights are needed: the red swatch ignores an ambient light that is off, and the
    // attenuation marks work only while the spot light is on.
    setLights(1, 0, 0, 1);
    ambientLightDiffuse[0] = 1;
    spotConstantAttenuation = 1;

    testing::internal::CaptureStdout();
    panelMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 30, 8);
    panelMouse(GLUT_LEFT_BUTTON, GLUT_UP, 30, 8);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " ambient add red: \n ambient add red: \n");
    // Two steps of 0.5 from 1 give 2, so red is not capped at 1 either.
    EXPECT_EQ(ambientLightDiffuse[0], 2.0f);

    panelMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 170, 270);
    // Checked between press and release to show that the press alone already applies a step.
    EXPECT_EQ(spotConstantAttenuation, stepped(1, 0.2));
    panelMouse(GLUT_LEFT_BUTTON, GLUT_UP, 170, 270);
    // Nested calls round to float after each step, as the panel does; adding 0.4 once could give a
    // different last bit.
    EXPECT_EQ(spotConstantAttenuation, stepped(stepped(1, 0.2), 0.2));
    panelMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 160, 230);
    EXPECT_EQ(spotConstantAttenuation, 1.0f);
}

TEST(PanelMouse, OtherButtonsDoNothing) {
    startApp();
    for (int button : {GLUT_MIDDLE_BUTTON, GLUT_RIGHT_BUTTON}) {
        resetPanelState();
        // With the ambient light off, the swatch click would do nothing for any button and the
        // check would prove nothing.
        setLights(1, 0, 0, 0);
        testing::internal::CaptureStdout();
        // With the left button, this press would raise red to 0.75 and print a message, and the
        // next would turn on the point light.
        panelMouse(button, GLUT_DOWN, 30, 8);
        panelMouse(button, GLUT_DOWN, 170, 50);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(ambientLightDiffuse[0], 0.25f);
        EXPECT_EQ(pointLightOn, 0);
    }
}

}  // namespace
