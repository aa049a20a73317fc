// Drawing of the control panel sub-window.
#ifndef TARNOWEL_PANEL_DRAW_H
#define TARNOWEL_PANEL_DRAW_H

void panelDisplay();
// Formats into 256 characters (longer texts are cut) and draws in Helvetica 12.
void drawText(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
void drawViewControls();
void drawLightRow(int row);
void drawSpotControls();
void drawLightSwitches();

#endif
