/*
 * Draws one frame of the main window from the shared scene state. mainDisplay places the camera,
 * draws the walls, loads the lights into OpenGL, then draws light markers and the scaled object,
 * and with showRays on the legend and rays. Everything goes to the back buffer and appears at the
 * closing swap. Light positions pass through the modelview matrix at the moment they are set, so
 * the camera must be in place before setLights runs.
 */
#include "main_view.h"

#include <GL/glut.h>

#include <climits>
#include <cmath>

#include "legend_report.h"
#include "material_presets.h"
#include "model_slot.h"
#include "scene_state.h"
#include "walls_markers.h"

namespace {

// OpenGL numbers its lights consecutively, so this is GL_LIGHT2; the other lights here use 0, 1
// and 4.
constexpr GLenum AMBIENT_LIGHT = GL_LIGHT0 + 2;

void setLightColours(GLenum light, const float* ambient, const float* diffuse, const float* specular) {
    glLightfv(light, GL_AMBIENT, ambient);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, specular);
}

// Each light is either reloaded from the scene state and enabled, or just disabled, in which case
// OpenGL keeps its old settings. The point light's marker is drawn from inside, before the spot
// and ambient lights are updated, so those two still light it as in the previous frame.
void setLights() {
    if (directionalLightOn == 1) {
        // A w of 0 makes OpenGL read x, y and z as a direction towards the light, without distance
        // attenuation. The marker and the ray still use the same three numbers as a point.
        directionalLightPosition[3] = 0;
        glEnable(GL_LIGHT0);
        setLightColours(GL_LIGHT0, directionalLightAmbient, directionalLightDiffuse, directionalLightSpecular);
        glLightfv(GL_LIGHT0, GL_POSITION, directionalLightPosition);
    } else {
        glDisable(GL_LIGHT0);
    }

    if (pointLightOn == 1) {
        pointLightPosition[3] = 1;
        setLightColours(GL_LIGHT1, pointLightAmbient, pointLightDiffuse, pointLightSpecular);
        glLightfv(GL_LIGHT1, GL_POSITION, pointLightPosition);
        glEnable(GL_LIGHT1);
        drawPointLightMarker(pointLightPosition[0], pointLightPosition[1], pointLightPosition[2], 0.2f, false);
    } else {
        glDisable(GL_LIGHT1);
    }

    if (spotLightOn == 1) {
        // Distance attenuation applies only to a light with a nonzero w, so the two factors below
        // depend on this 1.
        spotLightPosition[3] = 1;
        setLightColours(GL_LIGHT4, spotLightAmbient, spotLightDiffuse, spotLightSpecular);
        glLightfv(GL_LIGHT4, GL_POSITION, spotLightPosition);
        glEnable(GL_LIGHT4);
        // OpenGL refuses a cutoff outside 0 to 90 other than 180 and keeps the
        // one it had; the direction stays OpenGL's default (0, 0, -1).
        glLighti(GL_LIGHT4, GL_SPOT_EXPONENT, 50);
        glLighti(GL_LIGHT4, GL_SPOT_CUTOFF, spotCutoff);
        // Brightness is divided by constant + linear * distance: with 1 and 0.2, a surface 5 units
        // away gets 1 / (1 + 1), half the light.
        glLightf(GL_LIGHT4, GL_CONSTANT_ATTENUATION, spotConstantAttenuation);
        glLightf(GL_LIGHT4, GL_LINEAR_ATTENUATION, spotLinearAttenuation);
        glLightf(GL_LIGHT4, GL_QUADRATIC_ATTENUATION, 0.0f);
    } else {
        glDisable(GL_LIGHT4);
    }

    if (ambientLightOn == 1) {
        // These equal OpenGL's initial global ambient, and the off branch leaves them in force, so
        // unlit faces need not turn black when this light is off.
        const float modelAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
        glLightfv(AMBIENT_LIGHT, GL_AMBIENT, ambientLightAmbient);
        glLightfv(AMBIENT_LIGHT, GL_DIFFUSE, ambientLightDiffuse);
        glEnable(AMBIENT_LIGHT);
    } else {
        glDisable(AMBIENT_LIGHT);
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
    // The legend must come before glBegin, since raster positions and bitmaps are not allowed
    // inside it. It also prints the light report, so that appears on every frame drawn with rays
    // on.
    drawLegend();
    glBegin(GL_LINE_STRIP);
    if (directionalLightOn == 1) rayToOrigin(directionalLightPosition);
    if (pointLightOn == 1) rayToOrigin(pointLightPosition);
    if (spotLightOn == 1) rayToOrigin(spotLightPosition);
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
