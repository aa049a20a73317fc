#include "main_view.h"

#include <GL/glut.h>

#include <climits>
#include <cmath>

#include "legend_report.h"
#include "light_table.h"
#include "material_presets.h"
#include "model_slot.h"
#include "scene_state.h"
#include "walls_markers.h"

namespace {

void setLightColours(GLenum light, const float* ambient, const float* diffuse, const float* specular) {
    glLightfv(light, GL_AMBIENT, ambient);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, specular);
}

// OpenGL refuses a cutoff outside 0 to 90 other than 180 and keeps the one
// it had; the direction stays OpenGL's default (0, 0, -1).
void setSpotSettings(GLenum light) {
    glLighti(light, GL_SPOT_EXPONENT, 50);
    glLighti(light, GL_SPOT_CUTOFF, spotCutoff);
    glLightf(light, GL_CONSTANT_ATTENUATION, spotConstantAttenuation);
    glLightf(light, GL_LINEAR_ATTENUATION, spotLinearAttenuation);
    glLightf(light, GL_QUADRATIC_ATTENUATION, 0.0f);
}

// The point light's marker is drawn as soon as its light is set, lit by
// the lights set before it in this frame and the others as the frame before
// left them.
void setPositionedLight(const LightRow& light) {
    const GLenum glLight = GL_LIGHT0 + light.glLight;
    if (*light.on != 1) {
        glDisable(glLight);
        return;
    }
    light.position[3] = light.w;
    setLightColours(glLight, light.ambient, light.diffuse, light.specular);
    glLightfv(glLight, GL_POSITION, light.position);
    glEnable(glLight);
    if (light.code == LIGHT_POINT) {
        drawPointLightMarker(light.position[0], light.position[1], light.position[2], 0.2f, false);
    } else if (light.code == LIGHT_SPOT) {
        setSpotSettings(glLight);
    }
}

void setAmbientLight(const LightRow& light) {
    const GLenum glLight = GL_LIGHT0 + light.glLight;
    if (*light.on != 1) {
        glDisable(glLight);
        return;
    }
    const float modelAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
    glLightfv(glLight, GL_AMBIENT, light.ambient);
    glLightfv(glLight, GL_DIFFUSE, light.diffuse);
    glEnable(glLight);
}

// The positioned lights in table order, then the ambient light.
void setLights() {
    for (const LightRow& light : lightRows) {
        if (light.position) setPositionedLight(light);
    }
    for (const LightRow& light : lightRows) {
        if (!light.position) setAmbientLight(light);
    }
}

void drawShape() {
    switch (currentShape) {
    case SHAPE_CONE:
        // Apex along +y.
        glRotatef(-90, 0.5f, 0, 0);
        glutSolidCone(1, 2, 15, 15);
        break;
    case SHAPE_SPHERE: glutSolidSphere(1, 15, 15); break;
    case SHAPE_BOX: glutSolidCube(2); break;
    // The tube has radius 1 around a ring of radius 2, so the doughnut reaches 3 units from its
    // centre and leaves a hole of radius 1.
    case SHAPE_DOUGHNUT: glutSolidTorus(1, 2, 15, 15); break;
    case SHAPE_TEAPOT: glutSolidTeapot(2); break;
    // Reads the path of the loaded model, so one must have been loaded before; a new selection is
    // read from disk here, during the frame.
    case SHAPE_MODEL: drawModelSlot(); break;
    default: break;
    }
}

// The matrix pair confines the scale and also the cone's rotation, which drawShape does not undo
// itself.
void drawObject() {
    glPushMatrix();
    glScalef(objectScale[0], objectScale[1], objectScale[2]);
    if (materialOn == 1) {
        glMaterialfv(GL_FRONT, GL_DIFFUSE, materialDiffuse);
        glMaterialfv(GL_FRONT, GL_SPECULAR, materialSpecular);
        glMaterialf(GL_FRONT, GL_SHININESS, materialShininess);
        glMaterialfv(GL_FRONT, GL_EMISSION, materialEmission);
    } else {
        glMaterialfv(GL_FRONT, GL_DIFFUSE, materialOffColour);
        glMaterialfv(GL_FRONT, GL_SPECULAR, materialOffColour);
        // The first colour component doubles as the shininess, so it has to stay within the 0 to
        // 128 that OpenGL accepts.
        glMaterialf(GL_FRONT, GL_SHININESS, materialOffColour[0]);
        glMaterialfv(GL_FRONT, GL_EMISSION, materialOffColour);
    }
    drawShape();
    glPopMatrix();
}

// Light, origin, next light, origin: one strip, coordinates truncated.
void rayToOrigin(const float* position) {
    glVertex3i(rayCoordinate(position[0]), rayCoordinate(position[1]), rayCoordinate(position[2]));
    glVertex3i(0, 0, 0);
}

void drawRays() {
    glPushMatrix();
    drawLegend();
    glBegin(GL_LINE_STRIP);
    for (const LightRow& light : lightRows) {
        if (light.position && *light.on == 1) rayToOrigin(light.position);
    }
    glEnd();
    glPopMatrix();
}

}  // namespace

int rayCoordinate(float value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    // 2^31 is exact as a float, and every float between -2^31 and it
    // truncates to an int.
    constexpr float twoTo31 = 2147483648.0f;
    // 2^31 itself is one more than INT_MAX, hence >=, while -2^31 equals INT_MIN and may go on to
    // the cast. In range, 2.9 gives 2 and -2.9 gives -2.
    if (value >= twoTo31) return INT_MAX;
    if (value < -twoTo31) return INT_MIN;
    return static_cast<int>(value);
}

void mainDisplay() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
    glEnable(GL_LIGHTING);

    glLoadIdentity();
    gluLookAt(eyePosition[0], eyePosition[1], eyePosition[2], lookAtCenter[0], lookAtCenter[1], lookAtCenter[2], 0, 2,
              0);

    // Lit by the lights as the previous frame left them.
    drawWalls();
    // Runs before drawObject, which reads the material state this fills; while the material is on,
    // the chosen preset is copied again on each frame.
    if (materialOn == 1) selectMaterialPreset();
    setLights();

    glPushMatrix();
    if (directionalLightOn == 1) {
        glPushMatrix();
        drawDirectionalLightMarker(directionalLightPosition[0], directionalLightPosition[1],
                                   directionalLightPosition[2], 0.3f);
        glPopMatrix();
    }
    if (spotLightOn == 1) {
        glPushMatrix();
        drawSpotLightMarker(spotLightPosition[0], spotLightPosition[1], spotLightPosition[2], 0.2f);
        glTranslatef(spotLightPosition[0], spotLightPosition[1], spotLightPosition[2]);
        // The base sits at the translated origin and the tip 2 units along +z, pointing away from
        // the spot's default direction.
        glutSolidCone(0.2, 2, 15, 15);
        glPopMatrix();
    }
    drawObject();
    glPopMatrix();

    if (showRays) drawRays();
    glutSwapBuffers();
}
