#include "startup.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "callbacks.h"
#include "command_line.h"
#include "host_system.h"
#include "main_view.h"
#include "menus.h"
#include "model_files.h"
#include "model_slot.h"
#include "panel_draw.h"
#include "redisplay.h"
#include "scene_state.h"
#include "start_state.h"

namespace {

// The usage needs no display, so it is answered before GLUT opens one.
void answerHelp(int argc, char** argv) {
    if (readCommandLine(argc, argv).action != COMMAND_LINE_HELP) return;
    printUsage(stdout);
    std::exit(0);
}

// What GLUT left of the command line: a wrong one ends the program with
// status 2; a model file named becomes the named model.
void takeCommandLine(int argc, char** argv) {
    const CommandLine line = readCommandLine(argc, argv);
    if (line.action == COMMAND_LINE_HELP) answerHelp(argc, argv);
    if (line.action == COMMAND_LINE_WRONG) {
        printCommandLineProblem(line, stderr);
        std::exit(2);
    }
    if (line.modelPath) namedModel = {modelFileLabel(line.modelPath), line.modelPath};
}

}  // namespace

void createWindows(int* argc, char** argv) {
    writeLinesAsTheyAre();
    answerHelp(*argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(windowWidth, windowHeight);
    glutInit(argc, argv);
    takeCommandLine(*argc, argv);
    locateInstalledModels(argv[0]);
    setStartState();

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
    glutMenuStatusFunc(menuStatus);

    panelWindow = glutCreateSubWindow(mainWindow, windowWidth - 225, 5, windowWidth / 4, windowHeight / 2);
    glutDisplayFunc(panelDisplay);
    glutMouseFunc(panelMouse);
    glutKeyboardFunc(keyboard);

    // Whatever closes a window from outside ends the program as Escape does:
    // a window manager's close request reaches windowClosed, a window
    // destroyed by another program the host system's watch.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_EXIT);
    for (int window : {mainWindow, panelWindow}) {
        glutSetWindow(window);
        glutCloseFunc(windowClosed);
    }
    endWhenWindowsAreDestroyed(mainWindow, panelWindow);

    glutSetWindow(mainWindow);
    redisplayAll();
}

void initScene() {
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    preloadModel();
    createMenus(menuSelect);
}
