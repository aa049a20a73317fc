// The fifteen named material presets and the white preset.
#ifndef TARNOWEL_MATERIAL_PRESETS_H
#define TARNOWEL_MATERIAL_PRESETS_H

#include "scene_state.h"

struct MaterialPreset {
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float shininess;
};

// One row of the materials menu: its label and the preset it applies.
struct MaterialRow {
    const char* name;
    MaterialPreset preset;
};

// Indexed by currentMaterial.
extern const MaterialRow materialRows[MATERIAL_COUNT];
extern const MaterialPreset whitePreset;

// Applies row currentMaterial; a row outside 0 to 14 changes nothing.
void selectMaterialPreset();
// Copies a preset into the object material state.
void applyMaterialPreset(const MaterialPreset& preset);

#endif
