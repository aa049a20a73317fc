// Start-up as main runs it: the windows, initScene's state, the main view's
// reshape and the redisplay of both windows.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app_fixture.h"
#include "redisplay.h"
#include "scene_state.h"

namespace {

// Compares all four components exactly; `what` names the colour in the failure message, since the
// loop below and the calls share this helper.
void expectColour(const float* colour, float r, float g, float b, float a, const char* what) {
    const float expected[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(colour[i], expected[i]) << what << "[" << i << "]";
}

TEST(Startup, InitSceneSetsTheLightColoursAndLoadsTheFirstModel) {
    startApp();
    // The ambient light is the only one with a non-zero ambient colour and an alpha of 1; the
    // other three lights start with a white diffuse colour and zeros elsewhere.
    expectColour(ambientLightAmbient, 1, 1, 1, 1, "ambientLightAmbient");
    expectColour(ambientLightDiffuse, 1, 1, 1, 1, "ambientLightDiffuse");
    expectColour(directionalLightDiffuse, 1, 1, 1, 0, "directionalLightDiffuse");
    expectColour(pointLightDiffuse, 1, 1, 1, 0, "pointLightDiffuse");
    expectColour(spotLightDiffuse, 1, 1, 1, 0, "spotLightDiffuse");
    for (const float* colour : {directionalLightAmbient, directionalLightSpecular, pointLightAmbient,
                                pointLightSpecular, spotLightAmbient, spotLightSpecular}) {
        expectColour(colour, 0, 0, 0, 0, "other light colour");
    }
    // Stops the test here on a null pointer, which the lines below would dereference.
    ASSERT_NE(currentModel, nullptr);
    EXPECT_STREQ(currentModel->sourcepath, "woman.obj");
    EXPECT_NE(currentModel->normals, nullptr) << "smoothed once at load";
    EXPECT_NE(currentModel->facetnorms, nullptr);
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
