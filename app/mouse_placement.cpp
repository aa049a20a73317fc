#include "mouse_placement.h"

#include "light_table.h"
#include "scene_state.h"

namespace {
constexpr int pixelsPerUnit = 50;
constexpr float placedLightZ = 2;
}  // namespace

// Integer division truncates toward zero, so the unit around the centre is
// 99 pixels wide and every other unit 50.
void placementGrid(int x, int y, float* gridX, float* gridY) {
    int dx = x - windowWidth / 2;
    int dy = y - windowHeight / 2;
    *gridX = static_cast<float>(dx / pixelsPerUnit);
    *gridY = static_cast<float>(-(dy / pixelsPerUnit));
}

// The ambient light has no position: with it selected nothing moves.
void applyMainClick(int x, int y) {
    const LightRow* selected = lightWithCode(selectedLight);
    if (selected && selected->position) placementGrid(x, y, &selected->position[0], &selected->position[1]);
    for (const LightRow& light : lightRows) {
        if (light.position) light.position[2] = placedLightZ;
    }
}
