// Start-up as main runs it: the windows, initScene's state, the main view's
// reshape and the redisplay of both windows.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app_fixture.h"
#include "light_table.h"
#include "redisplay.h"
#include "scene_state.h"
#include "start_state.h"

namespace {

// The top of the back wall, above the object, lit by the lights of the
// state alone: two frames with no object drawn and the normal facing the
// camera (walls take the normal and the lights the frame before left).
Rgb backWall() {
    currentShape = 3;
    glutSetWindow(mainWindow);
    glNormal3f(0, 0, 1);
    renderMain();
    return renderMain().at(400, 540);
}

void lightsAlone(int* on) {
    for (const LightRow& light : lightRows) *light.on = 0;
    if (on) *on = 1;
}

TEST(Startup, FirstModelIsReadAndPreparedBeforeTheFirstFrame) {
    startApp();
    ASSERT_NE(currentModel, nullptr);
    EXPECT_STREQ(currentModel->sourcepath, "woman.obj");
    EXPECT_NE(currentModel->normals, nullptr) << "smoothed once at load";
    EXPECT_NE(currentModel->facetnorms, nullptr);
}

// What the start colours show: every light, on alone, lights the walls in
// white light (a neutral grey), and only through its diffuse colour: with
// that black the wall is as dark as with no light at all.
TEST(Startup, EveryLightStartsAsAWhiteLightOfDiffuseColourOnly) {
    startApp();
    setStartState();
    lightsAlone(nullptr);
    const Rgb dark = backWall();
    for (const LightRow& light : lightRows) {
        SCOPED_TRACE(light.letter);
        setStartState();
        lightsAlone(light.on);
        const Rgb lit = backWall();
        EXPECT_GT(lit.r, dark.r + 20) << "lit";
        EXPECT_NEAR(lit.r, lit.g, 2) << "white";
        EXPECT_NEAR(lit.g, lit.b, 2) << "white";
        for (int i = 0; i < 3; ++i) light.diffuse[i] = 0;
        const Rgb unlit = backWall();
        if (light.position) {
            EXPECT_EQ(unlit.r, dark.r) << "no ambient colour";
            EXPECT_EQ(unlit.g, dark.g);
            EXPECT_EQ(unlit.b, dark.b);
        } else {
            EXPECT_GT(unlit.r, dark.r) << "the ambient light's ambient colour stays";
        }
    }
    setStartState();
}

TEST(Startup, PanelSitsInTheMainWindowsTopRightCorner) {
    startApp();
    // GLUT numbers its windows from 1, so 0 means that no window was created.
    EXPECT_NE(mainWindow, 0);
    EXPECT_NE(panelWindow, 0);
    EXPECT_NE(mainWindow, panelWindow);
    // glutGet and glIsEnabled answer for the current window, so it has to be chosen before the
    // queries.
    glutSetWindow(mainWindow);
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 800);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 600);
    glutSetWindow(panelWindow);
    EXPECT_EQ(glutGet(GLUT_WINDOW_PARENT), mainWindow);
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 200);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 300);
    // Each window has its own context: the main view's lighting is not the panel's.
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
}

// The viewport and projection stay those of 800 x 600, whatever size the
// window or the callback's arguments say.
TEST(Startup, MainReshapeIgnoresTheSizeItIsGiven) {
    startApp();
    glutSetWindow(mainWindow);
    glutReshapeWindow(500, 400);
    // Lets the resize be handled. Callbacks run meanwhile can change the current window, so the
    // main one is chosen again before mainReshape is called directly.
    dispatchEvents(10);
    glutSetWindow(mainWindow);
    mainReshape(123, 45);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);

    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // Half of a 60 degree field of view: f = 1 / tan(30°), about 1.732. Divided by the 4:3 aspect
    // this gives about 1.299 for element 0. With near 0.5 and far 30, elements 10 and 14 come to
    // about -1.034 and -1.017.
    const double f = 1 / std::tan(30 * M_PI / 180);
    EXPECT_NEAR(projection[0], f / (800.0 / 600.0), 1e-5);
    EXPECT_NEAR(projection[5], f, 1e-5);
    EXPECT_NEAR(projection[10], (30 + 0.5) / (0.5 - 30), 1e-5);
    EXPECT_NEAR(projection[14], 2 * 30 * 0.5 / (0.5 - 30), 1e-5);

    GLdouble camera[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, camera);
    // OpenGL stores matrices by column, so element 14 is the z translation.
    EXPECT_NEAR(camera[14], -8, 1e-6) << "looking from (0, 0, 8) at the origin";
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_NEAR(clear[0], 0.2, 1e-6);
    EXPECT_NEAR(clear[3], 1, 1e-6);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));

    // The panel keeps its size and place when the main window changes size.
    glutSetWindow(panelWindow);
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 200);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 300);
    glutSetWindow(mainWindow);
    // Puts back the 800 x 600 that the window size checks expect.
    glutReshapeWindow(800, 600);
    dispatchEvents(10);
}

TEST(Startup, RedisplayAllRedrawsBothWindowsAndLeavesThePanelCurrent) {
    startApp();
    for (int from : {mainWindow, panelWindow}) {
        // Handles redraws still pending, so that the swaps seen below come from redisplayAll.
        dispatchEvents();
        glutSetWindow(from);
        redisplayAll();
        // Checked before events are dispatched, because the display callbacks change the current
        // window.
        EXPECT_EQ(glutGetWindow(), panelWindow);
        EXPECT_TRUE(dispatchUntilBothSwap()) << "called from window " << from;
        // The widths show that each stored frame came from its own window.
        EXPECT_EQ(lastSwappedFrame(mainWindow).width, 800);
        EXPECT_EQ(lastSwappedFrame(panelWindow).width, 200);
    }
}

}  // namespace
