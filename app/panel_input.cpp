/*
 * Turns a left click in the panel into changes of the camera, the lights and their colours.
 * applyPanelClick offers the point to each handler in turn and none of them ends the chain, so a
 * point on a shared border can act twice. The handlers compare it with fixed pixel regions that
 * have to match what the panel draws, and write straight to the scene state without redisplaying.
 */
#include "panel_input.h"

#include <cstdio>

#include "scene_state.h"

namespace {

// Region bounds are inclusive on both sides, so neighbours share their border
// lines and the order of the tests decides what a border point does.
bool within(int value, int low, int high) { return low <= value && value <= high; }

// The bounds come as both x values, then both y values, unlike the corner pairs that the panel's
// drawing helpers take.
bool inRegion(int x, int y, int x0, int x1, int y0, int y1) { return within(x, x0, x1) && within(y, y0, y1); }

// Steps are applied in double precision and stored back as floats.
void step(float* value, double amount) { *value = static_cast<float>(static_cast<double>(*value) + amount); }

void say(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Only the eye moves; the point looked at stays, so the view turns as it shifts. The first match
// wins: at (70, 160) the eye steps down, and the reset in the centre, tested last, loses all its
// border lines to the arrows.
void moveCamera(int x, int y) {
    if (inRegion(x, y, 60, 80, 160, 200)) {
        step(&eyePosition[1], -0.05);
    } else if (inRegion(x, y, 60, 80, 100, 140)) {
        step(&eyePosition[1], 0.05);
    } else if (inRegion(x, y, 80, 120, 140, 160)) {
        step(&eyePosition[0], 0.05);
    } else if (inRegion(x, y, 20, 60, 140, 160)) {
        step(&eyePosition[0], -0.05);
    } else if (inRegion(x, y, 60, 80, 140, 160)) {
        eyePosition[0] = 0;
        eyePosition[1] = 0;
        eyePosition[2] = 8;
    }
}

// Separate tests, so y 20 switches on both the ambient and the directional light. Clicks here
// never switch a light off, and selectedLight keeps its value, unlike with the keys.
void switchLightsOn(int x, int y) {
    if (inRegion(x, y, 160, 180, 0, 20)) ambientLightOn = 1;
    if (inRegion(x, y, 160, 180, 20, 40)) directionalLightOn = 1;
    if (inRegion(x, y, 160, 180, 40, 60)) pointLightOn = 1;
    if (inRegion(x, y, 160, 180, 60, 80)) spotLightOn = 1;
}

void zoom(int x, int y) {
    if (!within(y, 100, 120)) return;
    // Tested first, so x 160 moves the eye out, for example from 8 to 8.3.
    if (within(x, 140, 160)) {
        step(&eyePosition[2], 0.3);
    } else if (within(x, 160, 180)) {
        step(&eyePosition[2], -0.3);
    }
}

// One column of the spot block: sign -1 for the "-" column, +1 for "+".
void stepSpotSetting(int y, int sign) {
    if (within(y, 240, 260)) {
        spotCutoff += 2 * sign;
    } else if (within(y, 260, 280)) {
        step(&spotConstantAttenuation, 0.2 * sign);
    } else if (within(y, 280, 300)) {
        step(&spotLinearAttenuation, 0.2 * sign);
    }
}

void tuneSpot(int x, int y) {
    // The spot controls are drawn only while the light is on, so clicks on their empty place are
    // ignored.
    if (spotLightOn != 1) return;
    if (within(x, 140, 160)) stepSpotSetting(y, -1);
    // At x 160 both columns match and the steps cancel: a cutoff of 40 goes to 38 and back to 40.
    if (within(x, 160, 180)) stepSpotSetting(y, 1);
    // Comes after the steps because y 240 also belongs to the cutoff row; there the reset has the
    // last word.
    if (inRegion(x, y, 140, 180, 220, 240)) {
        spotCutoff = 120;
        spotConstantAttenuation = 1;
        spotLinearAttenuation = 0;
    }
}

// Later matches overwrite earlier ones, so the shared rows go to the lower light.
void selectLight(int x, int y) {
    if (!within(x, 0, 20)) return;
    // With the ambient light selected, a click in the main view moves no light in x or y but still
    // sets the three heights.
    if (within(y, 4, 24)) selectedLight = LIGHT_AMBIENT;
    if (within(y, 24, 44)) selectedLight = LIGHT_DIRECTIONAL;
    if (within(y, 44, 84)) selectedLight = LIGHT_POINT;
    // y 70 matches the point light and then this one, so the spot light ends up selected.
    if (within(y, 64, 104)) selectedLight = LIGHT_SPOT;
}

// A light with a colour band in the panel; a null line prints nothing.
struct ColourBand {
    const int* on;
    float* diffuse;
    // First pixel row of the band, which is 20 high; add and subtract take 10 each.
    int top;
    const char* add[3];
    const char* subtract[3];
    const char* white;
};

const ColourBand colourBands[] = {
    {&ambientLightOn,
     ambientLightDiffuse,
     4,
     {" ambient add red: ", " ambient add green: ", " ambient add blue: "},
     {" ambient subtract red: ", " ambient subtract green: ", " ambient subtract blue: "},
     " ambient to white : "},
    {&directionalLightOn,
     directionalLightDiffuse,
     24,
     {"directional add ", "directional add green", "directional add blue"},
     {"directional subtract red", "directional subtract green", "directional subtract blue"},
     "directional to white"},
    {&pointLightOn,
     pointLightDiffuse,
     44,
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

// Columns 1 to 3 step red, green and blue, the rest set a fixed colour. A click at (50, 10) is
// column 2 of the ambient band, whose top is 4, so it adds 0.5 to green. The middle line, y 14
// there, counts as add.
void editColour(const ColourBand& band, int column, int y) {
    if (column <= 3) {
        int component = column - 1;
        if (within(y, band.top, band.top + 10)) {
            step(&band.diffuse[component], 0.5);
            say(band.add[component]);
        } else if (within(y, band.top + 10, band.top + 20)) {
            step(&band.diffuse[component], -0.5);
            say(band.subtract[component]);
        }
        return;
    }
    if (!within(y, band.top, band.top + 20)) return;
    if (column == 4) {
        setColour(band.diffuse, 1, 1, 1);
        if (band.white) say(band.white);
    } else if (column == 5) {
        setColour(band.diffuse, 0, 0, 0);
    } else {
        setColour(band.diffuse, 1, 1, 0);
    }
}

void editColours(int x, int y) {
    if (ambientLightOn != 1 && directionalLightOn != 1 && pointLightOn != 1 && spotLightOn != 1) {
        return;
    }
    for (int column = 1; column <= 6; ++column) {
        // A border belongs to both columns: x 40 steps red and then green, and x 100 sets white
        // and then black, leaving black. Likewise y 24 subtracts in the ambient band and adds in
        // the directional one if both are on.
        if (!within(x, 20 * column, 20 * column + 20)) continue;
        for (const ColourBand& band : colourBands) {
            if (*band.on == 1) editColour(band, column, y);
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
