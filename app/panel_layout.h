// The control panel's layout: every region a click can hit, in panel pixels
// with y downwards. The hit test (panel_input.cpp) tests the regions and the
// drawing (panel_draw.cpp) places each control's picture by its region.
#ifndef TARNOWEL_PANEL_LAYOUT_H
#define TARNOWEL_PANEL_LAYOUT_H

// Bounds are inclusive on both sides, so neighbours share their border
// lines and the order of the tests decides what a border point does.
struct PanelRegion {
    int x0, x1, y0, y1;
};

enum PanelRegionName {
    // The arrow pad and its centre, which resets the camera.
    PANEL_CAMERA_DOWN,
    PANEL_CAMERA_UP,
    PANEL_CAMERA_RIGHT,
    PANEL_CAMERA_LEFT,
    PANEL_CAMERA_RESET,
    // The zoom boxes: "-" moves the camera away, "+" towards the object.
    PANEL_ZOOM_OUT,
    PANEL_ZOOM_IN,
    // The light switches and the light selection, one each per row of the
    // light table (light_table.h), in its order.
    PANEL_SWITCH_AMBIENT,
    PANEL_SWITCH_DIRECTIONAL,
    PANEL_SWITCH_POINT,
    PANEL_SWITCH_SPOT,
    PANEL_SELECT_AMBIENT,
    PANEL_SELECT_DIRECTIONAL,
    PANEL_SELECT_POINT,
    PANEL_SELECT_SPOT,
    // The spot block: [RESET], then each setting's "-" and "+".
    PANEL_SPOT_RESET,
    PANEL_CUTOFF_DOWN,
    PANEL_CUTOFF_UP,
    PANEL_CONSTANT_DOWN,
    PANEL_CONSTANT_UP,
    PANEL_LINEAR_DOWN,
    PANEL_LINEAR_UP,
    PANEL_REGION_COUNT
};

extern const PanelRegion panelRegions[PANEL_REGION_COUNT];

// The switch and the selection region of light table row `row`.
PanelRegionName lightSwitchRegion(int row);
PanelRegionName lightSelectRegion(int row);

// Swatch `column` (1 to 6: red, green, blue controls, white, black, yellow)
// of the colour row of the light with this selection code.
PanelRegion swatchRegion(int lightCode, int column);

bool inPanelRegion(const PanelRegion& region, int x, int y);
bool inPanelRegion(PanelRegionName name, int x, int y);

#endif
