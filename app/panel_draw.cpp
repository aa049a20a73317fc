#include "panel_draw.h"

#include <GL/glut.h>

// Placeholder panel: a grey sub-window.
void panelDisplay()
{
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}
void drawText(int, int, const char*, ...) {}
void drawViewControls() {}
void drawLightRow(int) {}
void drawSpotControls() {}
void drawLightSwitches() {}
