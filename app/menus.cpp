#include "menus.h"

#include <GL/glut.h>
#include <cstdlib>

#include "keyboard.h"
#include "scene_state.h"
#include "startup.h"

namespace {

// The one tree, created on the first buildMenus; 0 until then.
int topMenu = 0;
int lightsMenu = 0;

// freeglut ends the process on any menu change while a pop-up is shown, and
// a key typed over the panel reaches its handler while the main window's
// menu is open. A rebuild asked for then waits until the menu has closed.
bool menuShown = false;
bool labelsBehind = false;

// Entry positions (1-based, as GLUT counts) of the switches in the lights menu.
constexpr int firstSwitchPosition = 2;

struct Entry {
    const char* label;
    int id;
};

const Entry selectEntries[] = {
    {"Select Directional", MENU_SELECT_DIRECTIONAL},
    {"Select Point Light", MENU_SELECT_POINT},
    {"Select Spot Light", MENU_SELECT_SPOT},
};

const Entry shapeEntries[] = {
    {"Cone [C]", MENU_SHAPE_BASE + SHAPE_CONE},     {"Sphere [S]", MENU_SHAPE_BASE + SHAPE_SPHERE},
    {"Box [B]", MENU_SHAPE_BASE + SHAPE_BOX},       {"Dougnut [D]", MENU_SHAPE_BASE + SHAPE_DOUGHNUT},
    {"Teapot [T]", MENU_SHAPE_BASE + SHAPE_TEAPOT},
};

struct LightSwitch {
    int id;
    const int* flag;
    const char* whenOn;
    const char* whenOff;
    unsigned char key;
};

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

void createTree() {
    int selectMenu = glutCreateMenu(menuSelect);
    for (const Entry& entry : selectEntries) glutAddMenuEntry(entry.label, entry.id);

    int shapesMenu = glutCreateMenu(menuSelect);
    for (const Entry& entry : shapeEntries) glutAddMenuEntry(entry.label, entry.id);

    int modelsMenu = glutCreateMenu(menuSelect);
    glutAddSubMenu("Shapes", shapesMenu);
    for (int i = 0; i < MODEL_COUNT; ++i) glutAddMenuEntry(modelNames[i], MENU_MODEL_BASE + i);

    int materialsMenu = glutCreateMenu(menuSelect);
    for (int i = 0; i < MATERIAL_COUNT; ++i) glutAddMenuEntry(materialNames[i], MENU_MATERIAL_BASE + i);

    lightsMenu = glutCreateMenu(menuSelect);
    glutAddSubMenu("Select", selectMenu);
    for (const LightSwitch& entry : lightSwitches) glutAddMenuEntry(lightSwitchLabel(entry.id), entry.id);
    glutAddMenuEntry("Turn on all lights [L]", MENU_ALL_LIGHTS_ON);

    topMenu = glutCreateMenu(menuSelect);
    glutAddSubMenu("Models", modelsMenu);
    glutAddSubMenu("Model Materials", materialsMenu);
    glutAddSubMenu("Lights", lightsMenu);
    glutAddMenuEntry("Quit", MENU_QUIT);
}

void updateSwitchLabels() {
    glutSetMenu(lightsMenu);
    int position = firstSwitchPosition;
    for (const LightSwitch& entry : lightSwitches) {
        glutChangeToMenuEntry(position++, lightSwitchLabel(entry.id), entry.id);
    }
}

void menuStatus(int status, int, int) {
    menuShown = status == GLUT_MENU_IN_USE;
    if (!menuShown && labelsBehind) {
        labelsBehind = false;
        updateSwitchLabels();
    }
}

}  // namespace

const char* lightSwitchLabel(int id) {
    const LightSwitch* entry = findSwitch(id);
    if (!entry) return nullptr;
    return *entry->flag == 1 ? entry->whenOn : entry->whenOff;
}

void turnOnAllLights() {
    ambientLightOn = 1;
    directionalLightOn = 1;
    pointLightOn = 1;
    spotLightOn = 1;
}

// freeglut closes the pop-up before it calls the selection routine, so a
// selection rebuilds here directly; only an event that arrives while the menu
// is shown (a key over the panel) has its rebuild deferred to the close.
void buildMenus() {
    if (topMenu == 0) {
        createTree();
        glutMenuStatusFunc(menuStatus);
    } else if (menuShown) {
        labelsBehind = true;
        return;
    } else {
        updateSwitchLabels();
    }
    glutSetMenu(topMenu);
    glutAttachMenu(GLUT_RIGHT_BUTTON);
}

void menuSelect(int id) {
    if (id == MENU_QUIT) std::exit(0);
    if (const LightSwitch* light = findSwitch(id)) {
        keyboard(light->key, 0, 0);
    } else if (id == MENU_ALL_LIGHTS_ON) {
        turnOnAllLights();
    } else if (id >= MENU_MODEL_BASE && id < MENU_MODEL_BASE + MODEL_COUNT) {
        currentModelIndex = id - MENU_MODEL_BASE;
    } else if (id >= MENU_MATERIAL_BASE && id < MENU_MATERIAL_BASE + MATERIAL_COUNT) {
        currentMaterial = id - MENU_MATERIAL_BASE;
    } else if (id == MENU_SELECT_DIRECTIONAL) {
        selectedLight = LIGHT_DIRECTIONAL;
    } else if (id == MENU_SELECT_POINT) {
        selectedLight = LIGHT_POINT;
    } else if (id == MENU_SELECT_SPOT) {
        selectedLight = LIGHT_SPOT;
    } else {
        for (const Entry& entry : shapeEntries) {
            if (entry.id == id) currentShape = id - MENU_SHAPE_BASE;
        }
    }
    glutSetWindow(mainWindow);
    redisplayAll();
}
