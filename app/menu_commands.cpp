/*
 * Translates menu ids into changes of the scene state, and holds the labels that go with them. Ids
 * are either fixed or a base plus an index, so a choice is decoded by subtracting the base. Light
 * switches are passed on to applyKey, which keeps menu and keyboard in step, and the caller
 * redisplays afterwards.
 */
#include "menu_commands.h"

#include <cstdlib>

#include "keyboard.h"
#include "material_presets.h"
#include "scene_state.h"

const MenuEntry selectEntries[SELECT_ENTRY_COUNT] = {
    {"Select Directional", MENU_SELECT_DIRECTIONAL},
    {"Select Point Light", MENU_SELECT_POINT},
    {"Select Spot Light", MENU_SELECT_SPOT},
};

// SHAPE_MODEL has no entry here, so its id would change nothing.
const MenuEntry shapeEntries[SHAPE_ENTRY_COUNT] = {
    {"Cone [C]", MENU_SHAPE_BASE + SHAPE_CONE},     {"Sphere [S]", MENU_SHAPE_BASE + SHAPE_SPHERE},
    {"Box [B]", MENU_SHAPE_BASE + SHAPE_BOX},       {"Dougnut [D]", MENU_SHAPE_BASE + SHAPE_DOUGHNUT},
    {"Teapot [T]", MENU_SHAPE_BASE + SHAPE_TEAPOT},
};

namespace {

// A light switch toggles its light exactly as the key it names does.
struct LightSwitch {
    int id;
    const int* flag;
    const char* whenOn;
    const char* whenOff;
    unsigned char key;
};

// The menu builder walks the ids from MENU_TOGGLE_AMBIENT to MENU_TOGGLE_SPOT, so each id in that
// range needs a row, or its label would be null.
const LightSwitch lightSwitches[] = {
    {MENU_TOGGLE_AMBIENT, &ambientLightOn, "Turn off Ambient Light [a]", "Turn on Ambient Light [a]", 'a'},
    {MENU_TOGGLE_DIRECTIONAL, &directionalLightOn, "Turn off Directional Light [d]", "Turn on Directional Light [d]",
     'd'},
    {MENU_TOGGLE_POINT, &pointLightOn, "Turn off Point Light [p]", "Turn on Point Light [p]", 'p'},
    {MENU_TOGGLE_SPOT, &spotLightOn, "Turn off Spot light [s]", "Turn on Spot light [s]", 's'},
};

const LightSwitch* findSwitch(int id) {
    for (const LightSwitch& entry : lightSwitches) {
        if (entry.id == id) return &entry;
    }
    return nullptr;
}

}  // namespace

const char* lightSwitchLabel(int id) {
    const LightSwitch* entry = findSwitch(id);
    if (!entry) return nullptr;
    // The label names what choosing the entry will do, so a light that is on offers "Turn off".
    return *entry->flag == 1 ? entry->whenOn : entry->whenOff;
}

void applyMenuChoice(int id) {
    if (id == MENU_QUIT) std::exit(0);
    if (const LightSwitch* light = findSwitch(id)) {
        applyKey(light->key);
    } else if (id == MENU_ALL_LIGHTS_ON) {
        turnOnAllLights();
    } else if (id >= MENU_MODEL_BASE && id < MENU_MODEL_BASE + modelRowCount()) {
        // Models are tested before materials and have 100 ids to themselves; a 101st model would
        // take id 200, the first material's.
        currentModelIndex = id - MENU_MODEL_BASE;
    } else if (id >= MENU_MATERIAL_BASE && id < MENU_MATERIAL_BASE + MATERIAL_COUNT) {
        // Id 203 gives index 3, "Chrome"; its colours are copied when the next frame is drawn with
        // the material on.
        currentMaterial = id - MENU_MATERIAL_BASE;
    } else if (id == MENU_SELECT_DIRECTIONAL) {
        selectedLight = LIGHT_DIRECTIONAL;
    } else if (id == MENU_SELECT_POINT) {
        selectedLight = LIGHT_POINT;
    } else if (id == MENU_SELECT_SPOT) {
        selectedLight = LIGHT_SPOT;
    } else {
        for (const MenuEntry& entry : shapeEntries) {
            if (entry.id == id) currentShape = id - MENU_SHAPE_BASE;
        }
    }
}
