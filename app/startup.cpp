#include "startup.h"

#include <GL/glut.h>

#include "keyboard.h"
#include "main_view.h"
#include "material_presets.h"
#include "menus.h"
#include "model_slot.h"
#include "mouse_placement.h"
#include "panel_draw.h"
#include "panel_input.h"
#include "scene_state.h"

void createWindows(int* argc, char** argv) {
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(windowWidth, windowHeight);
    glutInit(argc, argv);

    // GLUT maps a window as it creates it, so the first model is read first:
    // a file that cannot be read ends the process before any window shows.
    // initScene's own preload then finds the model loaded.
    preloadModel();
    mainWindow = glutCreateWindow("Tarnowel");
    initScene();
    glutReshapeFunc(mainReshape);
    glutDisplayFunc(mainDisplay);
    glutKeyboardFunc(keyboard);
    glutMouseFunc(mainMouse);

    panelWindow = glutCreateSubWindow(mainWindow, windowWidth - 225, 5, windowWidth / 4, windowHeight / 2);
    glutDisplayFunc(panelDisplay);
    glutMouseFunc(panelMouse);
    glutKeyboardFunc(keyboard);

    glutSetWindow(mainWindow);
    redisplayAll();
}

void initScene() {
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);

    for (int i = 0; i < 4; ++i) {
        ambientLightAmbient[i] = whitePreset.ambient[i];
        ambientLightDiffuse[i] = whitePreset.diffuse[i];
    }
    // Red, green and blue only: the alphas stay as they are.
    for (int i = 0; i < 3; ++i) {
        ambientLightDiffuse[i] = 1;
        directionalLightDiffuse[i] = 1;
        pointLightDiffuse[i] = 1;
        spotLightDiffuse[i] = 1;
    }

    preloadModel();
    buildMenus();
}

void mainReshape(int, int) {
    glViewport(0, 0, windowWidth, windowHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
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
