// The right-button pop-up menu of the main window.
#ifndef TARNOWEL_MENUS_H
#define TARNOWEL_MENUS_H

constexpr int MENU_QUIT = 0;
constexpr int MENU_TOGGLE_AMBIENT = 30;
constexpr int MENU_TOGGLE_DIRECTIONAL = 31;
constexpr int MENU_TOGGLE_POINT = 32;
constexpr int MENU_TOGGLE_SPOT = 33;
constexpr int MENU_ALL_LIGHTS_ON = 34;
constexpr int MENU_MODEL_BASE = 100;
constexpr int MENU_MATERIAL_BASE = 200;
constexpr int MENU_SELECT_DIRECTIONAL = 310;
constexpr int MENU_SELECT_POINT = 320;
constexpr int MENU_SELECT_SPOT = 330;
constexpr int MENU_SHAPE_BASE = 500;

// Builds the menu tree on the first call; later calls only bring the four
// light switch labels up to date, so a long session keeps six menus. Either
// way the top menu is attached to the right button of the current window.
void buildMenus();
// The menus' selection routine.
void menuSelect(int id);

// The label of a light switch entry (ids 30 to 33) for the flags as they are
// now; null for any other id.
const char* lightSwitchLabel(int id);

// Switches all four lights on; selectedLight keeps its value. Shared by the
// menu entry and the "L" key.
void turnOnAllLights();

#endif
