/*
 * Paints the control panel in window pixels with y growing downwards, the same coordinates that
 * mouse clicks arrive in. The positions are plain numbers repeated in the click handling, so a
 * control moved here must be moved there too. panelDisplay sets up the projection and then paints
 * in layers: the spot block's grey box covers the right edge of the light rows, and the light
 * switches go on top of that box.
 */
#include "panel_draw.h"

#include <GL/glut.h>
#include <cstdarg>
#include <cstdio>

#include "scene_state.h"
#include "walls_markers.h"

namespace {

void setWhite() { glColor3f(1, 1, 1); }
void setBlack() { glColor3f(0, 0, 0); }
void setMidGrey() { glColor3f(0.5f, 0.5f, 0.5f); }

void fillRect(int x0, int y0, int x1, int y1) { glRecti(x0, y0, x1, y1); }

void outline(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3) {
    glBegin(GL_LINE_LOOP);
    glVertex2i(x0, y0);
    glVertex2i(x1, y1);
    glVertex2i(x2, y2);
    glVertex2i(x3, y3);
    glEnd();
}

void fillTriangle(int x0, int y0, int x1, int y1, int x2, int y2) {
    glBegin(GL_TRIANGLES);
    glVertex2i(x0, y0);
    glVertex2i(x1, y1);
    glVertex2i(x2, y2);
    glEnd();
}

// White at the left end, dark grey at the right, blended along the line.
void separator(int y) {
    glBegin(GL_LINES);
    glColor3f(1, 1, 1);
    glVertex2i(0, y);
    glColor3f(0.3f, 0.3f, 0.3f);
    glVertex2i(200, y);
    glEnd();
}

// The light codes serve as row positions as well: drawLightRow uses the same number as the y of
// the letter's baseline.
char rowLetter(int row) {
    switch (row) {
    case LIGHT_AMBIENT: return 'A';
    case LIGHT_DIRECTIONAL: return 'D';
    case LIGHT_POINT: return 'P';
    default: return 'S';
    }
}

// The fixed palette of a row: the red, green and blue controls, then the
// white, black and yellow presets.
const float swatchColours[6][3] = {
    {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {0, 0, 0}, {1, 1, 0},
};

}  // namespace

// The text takes the colour current when the raster position is set, so callers choose the colour
// first. A start point outside the window makes the raster position invalid and nothing is drawn.
void drawText(int x, int y, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    glRasterPos2i(x, y);
    for (const char* c = text; *c; ++c) glutBitmapCharacter(GLUT_BITMAP_HELVETICA_12, *c);
}

void drawViewControls() {
    setWhite();
    drawText(145, 113, "-");
    drawText(166, 113, "+");

    setBlack();
    // These two boxes cover the zoom regions, x 140 to 160 and 160 to 180.
    outline(140, 101, 140, 120, 160, 120, 160, 101);
    outline(160, 101, 160, 120, 180, 120, 180, 101);

    setWhite();
    // The triangles are the heads of the up, left, right and down arrows, in that order; with y
    // growing downwards, the tip at y 110 points up. The rectangles add the shafts, and the last
    // one is the central square that resets the camera.
    fillTriangle(60, 120, 70, 110, 80, 120);
    fillTriangle(40, 140, 30, 150, 40, 160);
    fillTriangle(110, 150, 100, 140, 100, 160);
    fillTriangle(70, 190, 60, 180, 80, 180);
    fillRect(65, 120, 75, 140);
    fillRect(65, 160, 75, 180);
    fillRect(80, 145, 100, 155);
    fillRect(40, 145, 60, 155);
    fillRect(60, 140, 80, 160);
}

// Each swatch is followed by its outline, so the next swatch covers the
// outline's right edge.
void drawLightRow(int row) {
    setWhite();
    glRasterPos2i(4, row);
    glutBitmapCharacter(GLUT_BITMAP_HELVETICA_18, rowLetter(row));

    for (int i = 1; i <= 6; ++i) {
        glColor3fv(swatchColours[i - 1]);
        // For a row at y 20, the first swatch spans x 20 to 40 and y 4 to 24.
        fillRect(20 * i, row - 16, 20 * i + 20, row + 4);
        setBlack();
        outline(20 * i, row - 16, 20 * i, row + 6, 20 * i + 21, row + 5, 20 * i + 21, row - 16);
    }

    setWhite();
    // Only the red, green and blue swatches are stepped. The "+" sits in the upper half and the
    // "-" in the lower, matching the 10-pixel halves tested for a click.
    for (int i = 1; i <= 3; ++i) {
        drawText(20 * i + 4, row - 8, "+");
        drawText(20 * i + 4, row + 2, "-");
    }
}

// The corner box hides whatever the rows drew right of x = 140.
void drawSpotControls() {
    setMidGrey();
    // Painted before the test below, so the box is there with the spot light off too.
    fillRect(140, 0, 200, 100);
    if (spotLightOn != 1) return;

    setWhite();
    drawText(10, 240, "Spot Light Control:");
    drawText(140, 240, "[RESET]");
    drawText(40, 260, "Cutoff:");
    drawText(40, 270, "Constant Atten:");
    drawText(40, 280, "Linear Atten:");
    // The signs sit at 250, 270 and 290, the middles of the 20-pixel click bands that start at
    // 240, 260 and 280.
    for (int y = 250; y <= 290; y += 20) {
        drawText(150, y, "-");
        drawText(170, y, "+");
    }
}

// Has to follow drawSpotControls, whose grey box covers this area and would hide the switches.
void drawLightSwitches() {
    setWhite();
    fillRect(165, 5, 175, 18);
    setBlack();
    fillRect(168, 10, 172, 14);
    // Still black from the ambient switch's square.
    drawPointLightMarker(170, 50, 0, 4, true);
    glColor3f(1, 1, 0);
    drawSpotLightMarker(170, 80, 0, 3);
    drawDirectionalLightMarker(170, 30, 0, 3);
}

void panelDisplay() {
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);

    // glutGet answers for the current window, which GLUT makes the panel before it calls this as
    // the panel's display callback.
    int width = glutGet(GLUT_WINDOW_WIDTH);
    int height = glutGet(GLUT_WINDOW_HEIGHT);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Passing the height as bottom and 0 as top puts the origin in the upper left corner, one unit
    // per pixel.
    gluOrtho2D(0, width, height, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    drawViewControls();
    if (ambientLightOn == 1) drawLightRow(LIGHT_AMBIENT);
    if (directionalLightOn == 1) drawLightRow(LIGHT_DIRECTIONAL);
    if (pointLightOn == 1) drawLightRow(LIGHT_POINT);
    if (spotLightOn == 1) drawLightRow(LIGHT_SPOT);
    drawSpotControls();
    drawLightSwitches();

    // Smooth shading is what blends the separators' two end colours; flat shading would give each
    // line a single colour.
    glShadeModel(GL_SMOOTH);
    separator(90);
    separator(220);

    glutSwapBuffers();
}
