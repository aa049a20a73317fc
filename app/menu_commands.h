// What the entries of the pop-up menu do and what they are called.
#ifndef TARNOWEL_MENU_COMMANDS_H
#define TARNOWEL_MENU_COMMANDS_H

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

struct MenuEntry {
    const char* label;
    int id;
};

constexpr int SELECT_ENTRY_COUNT = 3;
constexpr int SHAPE_ENTRY_COUNT = 5;
extern const MenuEntry selectEntries[SELECT_ENTRY_COUNT];
extern const MenuEntry shapeEntries[SHAPE_ENTRY_COUNT];

// The label of a light switch entry (ids 30 to 33) for the flags as they are
// now; null for any other id.
const char* lightSwitchLabel(int id);

// Carries out the entry with this id on the scene state ("Quit" ends the
// process); an id that no entry carries changes nothing. No redisplay.
void applyMenuChoice(int id);

#endif
