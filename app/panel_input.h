// The control panel's mouse regions.
#ifndef TARNOWEL_PANEL_INPUT_H
#define TARNOWEL_PANEL_INPUT_H

// Applies one left-button event at panel position (x, y) to the scene state
// and prints the console lines; no redisplay.
void applyPanelClick(int x, int y);

#endif
