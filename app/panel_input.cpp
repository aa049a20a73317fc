#include "panel_input.h"

#include <cstdio>

#include "light_table.h"
#include "panel_layout.h"
#include "scene_state.h"
#include "start_state.h"

namespace {

// Region bounds are inclusive on both sides, so neighbours share their border
// lines and the order of the tests decides what a border point does.
bool within(int value, int low, int high) { return low <= value && value <= high; }

// Steps are applied in double precision and stored back as floats.
void step(float* value, double amount) { *value = static_cast<float>(static_cast<double>(*value) + amount); }

void say(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void moveCamera(int x, int y) {
    if (inPanelRegion(PANEL_CAMERA_DOWN, x, y)) {
        step(&eyePosition[1], -0.05);
    } else if (inPanelRegion(PANEL_CAMERA_UP, x, y)) {
        step(&eyePosition[1], 0.05);
    } else if (inPanelRegion(PANEL_CAMERA_RIGHT, x, y)) {
        step(&eyePosition[0], 0.05);
    } else if (inPanelRegion(PANEL_CAMERA_LEFT, x, y)) {
        step(&eyePosition[0], -0.05);
    } else if (inPanelRegion(PANEL_CAMERA_RESET, x, y)) {
        setStartEye();
    }
}

void switchLightsOn(int x, int y) {
    for (int row = 0; row < LIGHT_COUNT; ++row) {
        if (inPanelRegion(lightSwitchRegion(row), x, y)) *lightRows[row].on = 1;
    }
}

void zoom(int x, int y) {
    if (inPanelRegion(PANEL_ZOOM_OUT, x, y)) {
        step(&eyePosition[2], 0.3);
    } else if (inPanelRegion(PANEL_ZOOM_IN, x, y)) {
        step(&eyePosition[2], -0.3);
    }
}

// One column of the spot block, its regions for the cutoff, the constant
// and the linear attenuation: sign -1 for the "-" column and +1 for "+".
void stepSpotSetting(int x, int y, PanelRegionName cutoff, PanelRegionName constant, PanelRegionName linear, int sign) {
    if (inPanelRegion(cutoff, x, y)) {
        spotCutoff += 2 * sign;
    } else if (inPanelRegion(constant, x, y)) {
        step(&spotConstantAttenuation, 0.2 * sign);
    } else if (inPanelRegion(linear, x, y)) {
        step(&spotLinearAttenuation, 0.2 * sign);
    }
}

void tuneSpot(int x, int y) {
    if (spotLightOn != 1) return;
    stepSpotSetting(x, y, PANEL_CUTOFF_DOWN, PANEL_CONSTANT_DOWN, PANEL_LINEAR_DOWN, -1);
    stepSpotSetting(x, y, PANEL_CUTOFF_UP, PANEL_CONSTANT_UP, PANEL_LINEAR_UP, 1);
    if (inPanelRegion(PANEL_SPOT_RESET, x, y)) setStartSpotSettings();
}

// Later matches overwrite earlier ones, so the shared rows go to the lower light.
void selectLight(int x, int y) {
    for (int row = 0; row < LIGHT_COUNT; ++row) {
        if (inPanelRegion(lightSelectRegion(row), x, y)) selectedLight = lightRows[row].code;
    }
}

// A light whose colour row edits its diffuse colour, and the lines each edit
// prints; a null line prints nothing. The spot light's row edits nothing.
struct ColourBand {
    int light;
    const char* add[3];
    const char* subtract[3];
    const char* white;
};

const ColourBand colourBands[] = {
    {LIGHT_AMBIENT,
     {" ambient add red: ", " ambient add green: ", " ambient add blue: "},
     {" ambient subtract red: ", " ambient subtract green: ", " ambient subtract blue: "},
     " ambient to white : "},
    {LIGHT_DIRECTIONAL,
     {"directional add ", "directional add green", "directional add blue"},
     {"directional subtract red", "directional subtract green", "directional subtract blue"},
     "directional to white"},
    {LIGHT_POINT,
     {" point add red ", " point add green", " point add blue"},
     {" point subtract red ", " point subtract green", " point subtract blue"},
     nullptr},
};

// The fourth component, alpha, is left alone.
void setColour(float* diffuse, float red, float green, float blue) {
    diffuse[0] = red;
    diffuse[1] = green;
    diffuse[2] = blue;
}

// The upper half of a red, green or blue control adds, the lower half
// subtracts; the presets take the whole swatch.
void editColour(const ColourBand& band, int column, int y) {
    const PanelRegion swatch = swatchRegion(band.light, column);
    float* diffuse = lightWithCode(band.light)->diffuse;
    if (column <= 3) {
        int component = column - 1;
        if (within(y, swatch.y0, swatch.y0 + 10)) {
            step(&diffuse[component], 0.5);
            say(band.add[component]);
        } else if (within(y, swatch.y0 + 10, swatch.y1)) {
            step(&diffuse[component], -0.5);
            say(band.subtract[component]);
        }
        return;
    }
    if (!within(y, swatch.y0, swatch.y1)) return;
    if (column == 4) {
        setColour(diffuse, 1, 1, 1);
        if (band.white) say(band.white);
    } else if (column == 5) {
        setColour(diffuse, 0, 0, 0);
    } else {
        setColour(diffuse, 1, 1, 0);
    }
}

void editColours(int x, int y) {
    bool anyOn = false;
    for (const LightRow& light : lightRows) anyOn = anyOn || *light.on == 1;
    if (!anyOn) return;
    for (int column = 1; column <= 6; ++column) {
        for (const ColourBand& band : colourBands) {
            const PanelRegion swatch = swatchRegion(band.light, column);
            if (within(x, swatch.x0, swatch.x1) && *lightWithCode(band.light)->on == 1) editColour(band, column, y);
        }
    }
}

}  // namespace

void applyPanelClick(int x, int y) {
    moveCamera(x, y);
    switchLightsOn(x, y);
    zoom(x, y);
    tuneSpot(x, y);
    // Shares x 20 with the first colour column, so a click there can select a light and change its
    // red as well.
    selectLight(x, y);
    editColours(x, y);
}
