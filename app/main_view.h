// One complete frame of the main view.
#ifndef TARNOWEL_MAIN_VIEW_H
#define TARNOWEL_MAIN_VIEW_H

void mainDisplay();

// A light coordinate as the integer end of its ray: truncated towards zero.
// A value beyond the range of int gives INT_MIN or INT_MAX, the nearer one;
// NaN (a light height after shrinking below zero) gives 0.
int rayCoordinate(float value);

#endif
