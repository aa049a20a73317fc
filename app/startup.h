// Start-up: the scene, both windows and every callback, installed here.
#ifndef TARNOWEL_STARTUP_H
#define TARNOWEL_STARTUP_H

// Start-up up to and including the first redisplayAll, in this order:
// console line ends, a help request answered, display mode, GLUT, the
// program's own command line (command_line.h; help and a wrong line end the
// program here), the installed models' directory, the start state, the first
// model read, the main window, initScene, its callbacks, the panel
// sub-window and its callbacks, the close callbacks and the watch on both
// windows' end. main then enters the event loop.
void createWindows(int* argc, char** argv);

// Start-up OpenGL state, first model, menu. Main window current.
void initScene();

#endif
