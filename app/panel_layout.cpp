#include "panel_layout.h"

// x0, x1, y0, y1 in the order of PanelRegionName. The selection regions of
// the point and spot lights reach into the rows below them.
const PanelRegion panelRegions[PANEL_REGION_COUNT] = {
    {60, 80, 160, 200},   {60, 80, 100, 140},   {80, 120, 140, 160},  {20, 60, 140, 160},
    {60, 80, 140, 160},   {140, 160, 100, 120}, {160, 180, 100, 120},

    {160, 180, 0, 20},    {160, 180, 20, 40},   {160, 180, 40, 60},   {160, 180, 60, 80},

    {0, 20, 4, 24},       {0, 20, 24, 44},      {0, 20, 44, 84},      {0, 20, 64, 104},

    {140, 180, 220, 240}, {140, 160, 240, 260}, {160, 180, 240, 260}, {140, 160, 260, 280},
    {160, 180, 260, 280}, {140, 160, 280, 300}, {160, 180, 280, 300},
};

PanelRegionName lightSwitchRegion(int row) { return static_cast<PanelRegionName>(PANEL_SWITCH_AMBIENT + row); }

PanelRegionName lightSelectRegion(int row) { return static_cast<PanelRegionName>(PANEL_SELECT_AMBIENT + row); }

// A swatch spans 20 pixels from 16 above its row's line to 4 below.
PanelRegion swatchRegion(int lightCode, int column) {
    return {20 * column, 20 * column + 20, lightCode - 16, lightCode + 4};
}

bool inPanelRegion(const PanelRegion& region, int x, int y) {
    return region.x0 <= x && x <= region.x1 && region.y0 <= y && y <= region.y1;
}

bool inPanelRegion(PanelRegionName name, int x, int y) { return inPanelRegion(panelRegions[name], x, y); }
