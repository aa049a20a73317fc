#include "panel_input.h"

// Placeholder until the panel regions are in.
void applyPanelClick(int, int) {}
void panelMouse(int, int, int, int) {}
