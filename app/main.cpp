// Tarnowel: fixed-function OpenGL lighting, one object in a box of grey walls.
#include <GL/glut.h>

#include "startup.h"

int main(int argc, char** argv) {
    // Display mode, window size, glutInit, main window, initScene, its
    // callbacks, the panel sub-window and its callbacks, first redisplay.
    createWindows(&argc, argv);
    glutMainLoop();
    return 0;
}
