#include "walls_markers.h"

#include <GL/glut.h>

#include <cmath>

namespace {

constexpr int CIRCLE_VERTICES = 100;
constexpr int RAY_COUNT = 10;
constexpr double FULL_TURN = 6.2831853071796;

struct RayDirections {
    float c[RAY_COUNT];
    float s[RAY_COUNT];
};

// The unit circle as one closed loop in the z = 0 plane; every tenth vertex
// also gives a ray direction, turned by `rayTurn` radians.
RayDirections drawUnitCircle(double rayTurn) {
    RayDirections rays;
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < CIRCLE_VERTICES; ++i) {
        const double a = i * FULL_TURN / CIRCLE_VERTICES;
        glVertex2f(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
        if (i % RAY_COUNT == 0) {
            rays.c[i / RAY_COUNT] = static_cast<float>(std::cos(a + rayTurn));
            rays.s[i / RAY_COUNT] = static_cast<float>(std::sin(a + rayTurn));
        }
    }
    glEnd();
    return rays;
}

// Rays from the circle out to `outer` times the direction, shifted by `shift`.
void drawRays(const RayDirections& rays, float outer, float shift) {
    for (int k = 0; k < RAY_COUNT; ++k) {
        glBegin(GL_LINE_STRIP);
        glVertex2f(rays.c[k], rays.s[k]);
        glVertex2f(outer * rays.c[k] + shift, outer * rays.s[k] + shift);
        glEnd();
    }
}

void beginMarker(float x, float y, float z, float s) {
    glPushMatrix();
    glTranslatef(x, y, z);
    glScalef(s, s, s);
}

}  // namespace

void drawWalls() {
    const float diffuse[4] = {0.3f, 0.3f, 0.3f, 0.3f};
    const float specular[4] = {0, 0, 0, 0};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);

    // Back wall at z = -10; the left wall stops one unit before it, the right two.
    glBegin(GL_QUADS);
    glVertex3i(10, 10, -10);
    glVertex3i(-10, 10, -10);
    glVertex3i(-10, -10, -10);
    glVertex3i(10, -10, -10);
    glEnd();
    glBegin(GL_QUADS);
    glVertex3i(-10, 10, -9);
    glVertex3i(-10, 10, -2);
    glVertex3i(-10, -10, -2);
    glVertex3i(-10, -10, -9);
    glEnd();
    glBegin(GL_QUADS);
    glVertex3i(10, 10, -8);
    glVertex3i(10, 10, -2);
    glVertex3i(10, -10, -2);
    glVertex3i(10, -10, -8);
    glEnd();
}

void drawPointLightMarker(float x, float y, float z, float s, bool flip) {
    beginMarker(x, y, z, s);
    if (flip) glRotatef(180, 0, 0, 1);
    drawRays(drawUnitCircle(0.5), 2.5f, 0);
    glBegin(GL_POLYGON);
    glVertex2f(-0.2f, -3.2f);
    glVertex2f(-0.2f, 0.2f);
    glVertex2f(0.2f, 0.2f);
    glVertex2f(0.2f, -3.2f);
    glEnd();
    glPopMatrix();
}

void drawDirectionalLightMarker(float x, float y, float z, float s) {
    beginMarker(x, y, z, s);
    glColor3f(1, 1, 0);
    drawRays(drawUnitCircle(0), 2.5f, 0);
    glutSolidSphere(1, 10, 10);
    glPopMatrix();
}

void drawSpotLightMarker(float x, float y, float z, float s) {
    beginMarker(x, y, z, s);
    // The outer ends lie on a radius-2 circle shifted to the lower left.
    drawRays(drawUnitCircle(0), 2.0f, -0.5f);
    glPopMatrix();
}
