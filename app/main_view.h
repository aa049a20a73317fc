// One complete frame of the main view.
#ifndef TARNOWEL_MAIN_VIEW_H
#define TARNOWEL_MAIN_VIEW_H

void mainDisplay();

#endif
