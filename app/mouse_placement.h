// Moving the selected light with left clicks in the main view.
#ifndef TARNOWEL_MOUSE_PLACEMENT_H
#define TARNOWEL_MOUSE_PLACEMENT_H

// The grid position of window pixel (x, y): whole scene units, truncated.
void placementGrid(int x, int y, float* gridX, float* gridY);

// Moves the selected light to the grid position of (x, y) and sets the z of
// all three positioned lights to 2; no redisplay.
void applyMainClick(int x, int y);

#endif
