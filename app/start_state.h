// The scene state as the program starts.
#ifndef TARNOWEL_START_STATE_H
#define TARNOWEL_START_STATE_H

// Puts every scene variable into its start value: the light colours come
// from the white preset, everything else from the scene's fixed start. The
// window identifiers and the loaded model (currentModel) stay as they are.
void setStartState();

#endif
