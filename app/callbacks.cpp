#include "callbacks.h"

#include <GL/glut.h>

#include <cstdlib>

#include "keyboard.h"
#include "menu_commands.h"
#include "mouse_placement.h"
#include "panel_input.h"
#include "redisplay.h"

namespace {

// A left press reached mainMouse or panelMouse and its release has not yet.
bool leftPressTaken = false;

}  // namespace

bool takesLeftButtonEvent(int state) {
    if (state == GLUT_DOWN) {
        leftPressTaken = true;
        return true;
    }
    const bool taken = leftPressTaken;
    leftPressTaken = false;
    return taken;
}

void keyboard(unsigned char key, int, int) {
    applyKey(key);
    redisplayAll();
}

void menuSelect(int id) {
    applyMenuChoice(id);
    redisplayAll();
}

// Press and release each run the command, each at its own position.
void mainMouse(int button, int state, int x, int y) {
    if (button != GLUT_LEFT_BUTTON || !takesLeftButtonEvent(state)) return;
    applyMainClick(x, y);
    redisplayAll();
}

void panelMouse(int button, int state, int x, int y) {
    if (button != GLUT_LEFT_BUTTON || !takesLeftButtonEvent(state)) return;
    applyPanelClick(x, y);
    redisplayAll();
}

void windowClosed() { std::exit(0); }
