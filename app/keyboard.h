// Single-key commands, the same in both windows.
#ifndef TARNOWEL_KEYBOARD_H
#define TARNOWEL_KEYBOARD_H

// Applies one key to the scene state (Escape ends the process); no redisplay.
void applyKey(unsigned char key);

// Switches all four lights on; selectedLight keeps its value. Shared by the
// "L" key and the menu's "Turn on all lights [L]".
void turnOnAllLights();

#endif
