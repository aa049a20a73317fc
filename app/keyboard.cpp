#include "keyboard.h"

#include <cmath>
#include <cstdlib>

#include "light_table.h"
#include "scene_state.h"

namespace {

constexpr unsigned char KEY_ESCAPE = 27;
constexpr double SCALE_STEP = 0.25;

void toggle(int* flag) { *flag = (*flag == 1) ? 0 : 1; }

// Toggles a positioned light; switching it on also selects it for the mouse.
void toggleLight(int* flag, int code) {
    toggle(flag);
    if (*flag == 1) selectedLight = code;
}

// The scale step and the light height run in double precision and are
// stored as floats. Growing squares the z scale, shrinking takes its root,
// so the height depends on the order of the presses (and a negative z scale
// gives NaN when shrinking).
void stepScale(double step, bool growing) {
    for (float& component : objectScale) component = static_cast<float>(component + step);
    const double s = objectScale[2];
    const float height = static_cast<float>(growing ? std::pow(s, 2) + 2 : std::sqrt(s) + 2);
    for (const LightRow& light : lightRows) {
        if (light.position) light.position[2] = height;
    }
}

}  // namespace

void applyKey(unsigned char key) {
    switch (key) {
    case KEY_ESCAPE: std::exit(0);
    case '+': stepScale(SCALE_STEP, true); break;
    case '-': stepScale(-SCALE_STEP, false); break;
    case 'B': currentShape = SHAPE_BOX; break;
    case 'C': currentShape = SHAPE_CONE; break;
    case 'D': currentShape = SHAPE_DOUGHNUT; break;
    case 'S': currentShape = SHAPE_SPHERE; break;
    case 'T': currentShape = SHAPE_TEAPOT; break;
    case 'o': currentShape = SHAPE_MODEL; break;
    case 'a': toggle(&ambientLightOn); break;
    case 'd': toggleLight(&directionalLightOn, LIGHT_DIRECTIONAL); break;
    case 'p': toggleLight(&pointLightOn, LIGHT_POINT); break;
    case 's': toggleLight(&spotLightOn, LIGHT_SPOT); break;
    case 'm': toggle(&materialOn); break;
    case 'r': showRays = !showRays; break;
    case 'L': turnOnAllLights(); break;
    default: break;
    }
}

void turnOnAllLights() {
    for (const LightRow& light : lightRows) *light.on = 1;
}
