#include "panel_draw.h"

#include <GL/glut.h>
#include <cstdarg>
#include <cstdio>

#include "light_table.h"
#include "panel_layout.h"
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

// A row that is no light's code shows the spot light's letter.
char rowLetter(int row) {
    const LightRow* light = lightWithCode(row);
    return light ? light->letter : 'S';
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

// A box outlined along its region's edges, its top one pixel inside.
void outlineBox(const PanelRegion& r) { outline(r.x0, r.y0 + 1, r.x0, r.y1, r.x1, r.y1, r.x1, r.y0 + 1); }

void drawViewControls() {
    const PanelRegion& zoomOut = panelRegions[PANEL_ZOOM_OUT];
    const PanelRegion& zoomIn = panelRegions[PANEL_ZOOM_IN];
    setWhite();
    drawText(zoomOut.x0 + 5, zoomOut.y1 - 7, "-");
    drawText(zoomIn.x0 + 6, zoomIn.y1 - 7, "+");

    setBlack();
    outlineBox(zoomOut);
    outlineBox(zoomIn);

    // Each arrow: a head 10 pixels long pointing away from the centre, its
    // shaft 10 pixels wide joining it to the centre square.
    const PanelRegion& up = panelRegions[PANEL_CAMERA_UP];
    const PanelRegion& left = panelRegions[PANEL_CAMERA_LEFT];
    const PanelRegion& right = panelRegions[PANEL_CAMERA_RIGHT];
    const PanelRegion& down = panelRegions[PANEL_CAMERA_DOWN];
    const PanelRegion& centre = panelRegions[PANEL_CAMERA_RESET];
    setWhite();
    fillTriangle(up.x0, up.y0 + 20, (up.x0 + up.x1) / 2, up.y0 + 10, up.x1, up.y0 + 20);
    fillTriangle(left.x0 + 20, left.y0, left.x0 + 10, (left.y0 + left.y1) / 2, left.x0 + 20, left.y1);
    fillTriangle(right.x0 + 30, (right.y0 + right.y1) / 2, right.x0 + 20, right.y0, right.x0 + 20, right.y1);
    fillTriangle((down.x0 + down.x1) / 2, down.y0 + 30, down.x0, down.y0 + 20, down.x1, down.y0 + 20);
    fillRect(up.x0 + 5, up.y1 - 20, up.x1 - 5, up.y1);
    fillRect(down.x0 + 5, down.y0, down.x1 - 5, down.y0 + 20);
    fillRect(right.x0, right.y0 + 5, right.x0 + 20, right.y1 - 5);
    fillRect(left.x1 - 20, left.y0 + 5, left.x1, left.y1 - 5);
    fillRect(centre.x0, centre.y0, centre.x1, centre.y1);
}

// Each swatch is followed by its outline, so the next swatch covers the
// outline's right edge.
void drawLightRow(int row) {
    setWhite();
    glRasterPos2i(4, row);
    glutBitmapCharacter(GLUT_BITMAP_HELVETICA_18, rowLetter(row));

    for (int i = 1; i <= 6; ++i) {
        const PanelRegion r = swatchRegion(row, i);
        glColor3fv(swatchColours[i - 1]);
        fillRect(r.x0, r.y0, r.x1, r.y1);
        setBlack();
        outline(r.x0, r.y0, r.x0, r.y1 + 2, r.x1 + 1, r.y1 + 1, r.x1 + 1, r.y0);
    }

    // The signs of the upper (add) and lower (subtract) halves.
    setWhite();
    for (int i = 1; i <= 3; ++i) {
        const PanelRegion r = swatchRegion(row, i);
        drawText(r.x0 + 4, r.y0 + 8, "+");
        drawText(r.x0 + 4, r.y0 + 18, "-");
    }
}

// The corner box hides whatever the rows drew right of x = 140.
void drawSpotControls() {
    setMidGrey();
    fillRect(140, 0, 200, 100);
    if (spotLightOn != 1) return;

    const PanelRegion& reset = panelRegions[PANEL_SPOT_RESET];
    setWhite();
    drawText(10, reset.y1, "Spot Light Control:");
    drawText(reset.x0, reset.y1, "[RESET]");
    drawText(40, 260, "Cutoff:");
    drawText(40, 270, "Constant Atten:");
    drawText(40, 280, "Linear Atten:");
    for (int name = PANEL_CUTOFF_DOWN; name <= PANEL_LINEAR_UP; ++name) {
        const PanelRegion& r = panelRegions[name];
        drawText(r.x0 + 10, r.y0 + 10, (name - PANEL_CUTOFF_DOWN) % 2 == 0 ? "-" : "+");
    }
}

// The switches' icons, each in its region: the ambient light's square, the
// point and directional lights' markers at their regions' centres, the spot
// light's at its region's lower edge.
void drawLightSwitches() {
    const PanelRegion& ambient = panelRegions[PANEL_SWITCH_AMBIENT];
    const PanelRegion& directional = panelRegions[PANEL_SWITCH_DIRECTIONAL];
    const PanelRegion& point = panelRegions[PANEL_SWITCH_POINT];
    const PanelRegion& spot = panelRegions[PANEL_SWITCH_SPOT];
    setWhite();
    fillRect(ambient.x0 + 5, ambient.y0 + 5, ambient.x1 - 5, ambient.y1 - 2);
    setBlack();
    fillRect(ambient.x0 + 8, ambient.y0 + 10, ambient.x1 - 8, ambient.y1 - 6);
    // Still black from the ambient switch's square.
    drawPointLightMarker((point.x0 + point.x1) / 2, (point.y0 + point.y1) / 2, 0, 4, true);
    glColor3f(1, 1, 0);
    drawSpotLightMarker((spot.x0 + spot.x1) / 2, spot.y1, 0, 3);
    drawDirectionalLightMarker((directional.x0 + directional.x1) / 2, (directional.y0 + directional.y1) / 2, 0, 3);
}

void panelDisplay() {
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);

    int width = glutGet(GLUT_WINDOW_WIDTH);
    int height = glutGet(GLUT_WINDOW_HEIGHT);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, width, height, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    drawViewControls();
    for (const LightRow& light : lightRows) {
        if (*light.on == 1) drawLightRow(light.code);
    }
    drawSpotControls();
    drawLightSwitches();

    glShadeModel(GL_SMOOTH);
    separator(90);
    separator(220);

    glutSwapBuffers();
}
