// The callbacks' filter of left-button events: the release that ends a menu
// choice, whose press went to the menu, is no command in either window.
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_fixture.h"
#include "callbacks.h"
#include "scene_state.h"
#include "start_state.h"

namespace {

// Starts from no press taken, whatever earlier events left.
void forgetPress() { takesLeftButtonEvent(GLUT_UP); }

struct EventCase {
    const char* name;
    std::vector<int> states;
    std::vector<bool> taken;
};

TEST(LeftButtonEvents, AReleaseCountsOnlyAfterItsPress) {
    const int D = GLUT_DOWN, U = GLUT_UP;
    const EventCase cases[] = {
        {"click", {D, U}, {true, true}},
        {"release that ends a menu choice", {U}, {false}},
        {"click, then a menu choice's release", {D, U, U}, {true, true, false}},
        {"menu choice's release, then a click", {U, D, U}, {false, true, true}},
        {"press again before the release", {D, D, U}, {true, true, true}},
        {"clicks in a row", {D, U, D, U}, {true, true, true, true}},
    };
    for (const EventCase& c : cases) {
        forgetPress();
        std::vector<bool> taken;
        for (int state : c.states) taken.push_back(takesLeftButtonEvent(state));
        EXPECT_EQ(taken, c.taken) << c.name;
    }
}

// The release that ends a choice in a sub-menu lying over the main view, or
// over the panel's arrow pad, moves no light and no camera and prints nothing;
// a click made in the window after it still counts press and release.
TEST(LeftButtonEvents, MenuChoicesReleaseDoesNothingInEitherWindow) {
    startApp();
    setStartState();
    forgetPress();
    mainMouse(GLUT_LEFT_BUTTON, GLUT_UP, 295, 139);
    EXPECT_EQ(pointLightPosition[0], 0);
    EXPECT_EQ(pointLightPosition[2], 3);

    testing::internal::CaptureStdout();
    ambientLightOn = 1;
    panelMouse(GLUT_LEFT_BUTTON, GLUT_UP, 70, 120);
    panelMouse(GLUT_LEFT_BUTTON, GLUT_UP, 30, 8);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(eyePosition[1], 0);

    testing::internal::CaptureStdout();
    panelMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 30, 8);
    panelMouse(GLUT_LEFT_BUTTON, GLUT_UP, 30, 8);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " ambient add red: \n ambient add red: \n");
    mainMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0);
    mainMouse(GLUT_LEFT_BUTTON, GLUT_UP, 799, 599);
    EXPECT_EQ(pointLightPosition[0], 7);
    EXPECT_EQ(pointLightPosition[1], -5);
}

}  // namespace
