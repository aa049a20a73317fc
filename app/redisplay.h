// The redisplay of both windows after a command, and the main window's
// viewport, projection and camera.
#ifndef TARNOWEL_REDISPLAY_H
#define TARNOWEL_REDISPLAY_H

// The main window's reshape callback; always uses windowWidth x windowHeight.
void mainReshape(int width, int height);

// Asks both windows to redraw and updates the menus; makes the main window
// current first, whichever is, and leaves the panel current.
void redisplayAll();

#endif
