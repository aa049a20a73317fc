// The GLUT callbacks of the commands: each hands its event to the command
// routine and then redisplays both windows once.
#ifndef TARNOWEL_CALLBACKS_H
#define TARNOWEL_CALLBACKS_H

// Both windows' keyboard callback.
void keyboard(unsigned char key, int x, int y);
// The menus' selection routine.
void menuSelect(int id);
// The main window's mouse callback: left button only.
void mainMouse(int button, int state, int x, int y);
// The panel's mouse callback: left button only.
void panelMouse(int button, int state, int x, int y);
// Both windows' close callback (a window manager's close request): the
// program ends with status 0, as on Escape.
void windowClosed();

// Whether a left-button event (state GLUT_DOWN or GLUT_UP) reaching either
// window is a command. A press always is; a release only when the press
// before it reached the program too. The press that chooses a menu entry
// goes to the menu, so the release that ends the choice does nothing in the
// window it happens over.
bool takesLeftButtonEvent(int state);

#endif
