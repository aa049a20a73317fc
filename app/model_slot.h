// The one OBJ model the main view can show: read, fitted and smoothed once
// per selection, drawn every frame.
#ifndef TARNOWEL_MODEL_SLOT_H
#define TARNOWEL_MODEL_SLOT_H

// Loads row currentModelIndex (scene_state.h) when no model is loaded yet.
void preloadModel();
// Loads the selected model if the loaded one is another, then draws it.
void drawModelSlot();

#endif
