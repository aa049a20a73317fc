#include "mouse_placement.h"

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

void applyMainClick(int x, int y) {
    float* moved = nullptr;
    if (selectedLight == LIGHT_DIRECTIONAL) {
        moved = directionalLightPosition;
    } else if (selectedLight == LIGHT_POINT) {
        moved = pointLightPosition;
    } else if (selectedLight == LIGHT_SPOT) {
        moved = spotLightPosition;
    }
    if (moved) placementGrid(x, y, &moved[0], &moved[1]);
    directionalLightPosition[2] = placedLightZ;
    pointLightPosition[2] = placedLightZ;
    spotLightPosition[2] = placedLightZ;
}
