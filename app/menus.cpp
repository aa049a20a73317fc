#include "menus.h"

// Placeholder until the menu tree is built.
void buildMenus() {}
void menuSelect(int) {}
