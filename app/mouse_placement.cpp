#include "mouse_placement.h"

// Placeholder until light placement is in.
void placementGrid(int, int, float* gridX, float* gridY) { *gridX = 0; *gridY = 0; }
void applyMainClick(int, int) {}
void mainMouse(int, int, int, int) {}
