// The scene state as the program starts.
#ifndef TARNOWEL_START_STATE_H
#define TARNOWEL_START_STATE_H

// Puts every scene variable into its start value: the ambient light's
// colours come from the white preset, everything else from the scene's fixed
// start. The window identifiers and the loaded model (currentModel) stay as
// they are.
void setStartState();

// Parts of the start that a panel command brings back, written only here:
// the camera's eye (the arrow pad's centre) and the spot light's cutoff and
// attenuations (the spot block's [RESET]).
void setStartEye();
void setStartSpotSettings();

#endif
