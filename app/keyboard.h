// Single-key commands, the same in both windows.
#ifndef TARNOWEL_KEYBOARD_H
#define TARNOWEL_KEYBOARD_H

// Applies one key to the scene state (Escape ends the process); no redisplay.
void applyKey(unsigned char key);

// The keyboard callback of both windows: applyKey, then redisplayAll.
void keyboard(unsigned char key, int x, int y);

#endif
