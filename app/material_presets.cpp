#include "material_presets.h"

// Not in any menu: start-up takes the ambient light's colours from it.
const MaterialPreset whitePreset = {
    {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, 10.0f};

void selectMaterialPreset() {
    if (currentMaterial < 0 || currentMaterial >= MATERIAL_COUNT) return;
    applyMaterialPreset(materialRows[currentMaterial].preset);
}

void applyMaterialPreset(const MaterialPreset& preset) {
    for (int i = 0; i < 4; ++i) {
        materialDiffuse[i] = preset.diffuse[i];
        materialSpecular[i] = preset.specular[i];
        materialEmission[i] = 0;
    }
    materialShininess = preset.shininess;
}
