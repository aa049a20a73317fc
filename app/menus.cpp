#include "menus.h"

#include <GL/glut.h>

#include "material_presets.h"
#include "menu_commands.h"
#include "scene_state.h"

namespace {

// The one tree; 0 until createMenus.
int topMenu = 0;
int lightsMenu = 0;

// freeglut ends the process on any menu change while a pop-up is shown, and
// a key typed over the panel reaches its handler while the main window's
// menu is open. A label update asked for then waits until the menu has closed.
bool menuShown = false;
bool labelsBehind = false;

// Entry positions (1-based, as GLUT counts) of the switches in the lights menu.
constexpr int firstSwitchPosition = 2;

void updateSwitchLabels() {
    glutSetMenu(lightsMenu);
    int position = firstSwitchPosition;
    for (int id = MENU_TOGGLE_AMBIENT; id <= MENU_TOGGLE_SPOT; ++id) {
        glutChangeToMenuEntry(position++, lightSwitchLabel(id), id);
    }
}

void attachTopMenu() {
    glutSetMenu(topMenu);
    glutAttachMenu(GLUT_RIGHT_BUTTON);
}

}  // namespace

// Bottom-up, since a sub-menu must exist before a trigger can name it.
void createMenus(void (*select)(int id)) {
    int selectMenu = glutCreateMenu(select);
    for (const MenuEntry& entry : selectEntries) glutAddMenuEntry(entry.label, entry.id);

    int shapesMenu = glutCreateMenu(select);
    for (const MenuEntry& entry : shapeEntries) glutAddMenuEntry(entry.label, entry.id);

    int modelsMenu = glutCreateMenu(select);
    glutAddSubMenu("Shapes", shapesMenu);
    for (int i = 0; i < modelRowCount(); ++i) glutAddMenuEntry(modelRow(i).name, MENU_MODEL_BASE + i);

    int materialsMenu = glutCreateMenu(select);
    for (int i = 0; i < MATERIAL_COUNT; ++i) glutAddMenuEntry(materialRows[i].name, MENU_MATERIAL_BASE + i);

    lightsMenu = glutCreateMenu(select);
    glutAddSubMenu("Select", selectMenu);
    for (int id = MENU_TOGGLE_AMBIENT; id <= MENU_TOGGLE_SPOT; ++id) glutAddMenuEntry(lightSwitchLabel(id), id);
    glutAddMenuEntry("Turn on all lights [L]", MENU_ALL_LIGHTS_ON);

    topMenu = glutCreateMenu(select);
    glutAddSubMenu("Models", modelsMenu);
    glutAddSubMenu("Model Materials", materialsMenu);
    glutAddSubMenu("Lights", lightsMenu);
    glutAddMenuEntry("Quit", MENU_QUIT);
    attachTopMenu();
}

// freeglut closes the pop-up before it calls the selection routine, so a
// selection updates here directly; only an event that arrives while the menu
// is shown (a key over the panel) has its update deferred to the close.
void buildMenus() {
    if (topMenu == 0) return;
    if (menuShown) {
        labelsBehind = true;
        return;
    }
    updateSwitchLabels();
    attachTopMenu();
}

void menuStatus(int status, int, int) {
    menuShown = status == GLUT_MENU_IN_USE;
    if (!menuShown && labelsBehind) {
        labelsBehind = false;
        updateSwitchLabels();
    }
}
