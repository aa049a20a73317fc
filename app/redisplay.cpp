/*
 * Sets the main window's viewport, projection and camera from the scene state, and repeats that
 * setup on every redisplay so a changed eye position takes effect without a resize.
 */
#include "redisplay.h"

#include <GL/glut.h>

#include "menus.h"
#include "scene_state.h"

void mainReshape(int, int) {
    glViewport(0, 0, windowWidth, windowHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The cast keeps 800 by 600 at a ratio of 1.333; integer division would give 1.
    gluPerspective(60, static_cast<double>(windowWidth) / windowHeight, 0.5, 30);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eyePosition[0], eyePosition[1], eyePosition[2], lookAtCenter[0], lookAtCenter[1], lookAtCenter[2], 0, 1,
              0);
    glClearColor(0.2f, 0.2f, 0.2f, 1);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

void redisplayAll() {
    glutSetWindow(mainWindow);
    glutPostRedisplay();
    mainReshape(windowWidth, windowHeight);
    buildMenus();
    glutSetWindow(panelWindow);
    glutPostRedisplay();
}
