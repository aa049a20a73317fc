// Start-up, the main window's reshape and the redisplay of both windows.
#ifndef TARNOWEL_STARTUP_H
#define TARNOWEL_STARTUP_H

// Creates both windows with their callbacks (steps 1 to 9 of start-up, up
// to and including the first redisplayAll); main then enters the event loop.
void createWindows(int* argc, char** argv);

// Start-up OpenGL state, light colours, first model, menu. Main window current.
void initScene();

// The main window's reshape callback; always uses windowWidth x windowHeight.
void mainReshape(int width, int height);

// Asks both windows to redraw and rebuilds the menus; leaves the panel current.
void redisplayAll();

#endif
