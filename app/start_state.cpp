#include "start_state.h"

#include <initializer_list>

#include "light_table.h"
#include "material_presets.h"
#include "scene_state.h"

namespace {

void setColour(float* colour, float red, float green, float blue, float alpha) {
    colour[0] = red;
    colour[1] = green;
    colour[2] = blue;
    colour[3] = alpha;
}

void setVector(float* vector, float x, float y, float z) {
    vector[0] = x;
    vector[1] = y;
    vector[2] = z;
}

}  // namespace

void setStartEye() { setVector(eyePosition, 0, 0, 8); }

void setStartSpotSettings() {
    spotCutoff = 120;
    spotConstantAttenuation = 1;
    spotLinearAttenuation = 0;
}

void setStartState() {
    currentShape = SHAPE_MODEL;
    // The model named on the command line, where there is one, is the first.
    currentModelIndex = namedModel.file ? MODEL_COUNT : 0;
    currentMaterial = 0;
    materialOn = 1;

    // Only the point light is on.
    for (const LightRow& light : lightRows) *light.on = light.code == LIGHT_POINT ? 1 : 0;
    selectedLight = LIGHT_POINT;
    showRays = false;

    setStartEye();
    setVector(lookAtCenter, 0, 0, 0);
    setVector(objectScale, 1, 1, 1);
    setStartSpotSettings();

    // The positions' w components are set by every frame before a light is
    // handed on. The ambient light takes the white preset's colours; the
    // others' diffuse colours are white with the alpha of 0 that they hold
    // before start-up, their other colours nothing.
    for (const LightRow& light : lightRows) {
        if (!light.position) {
            for (int i = 0; i < 4; ++i) {
                light.ambient[i] = whitePreset.ambient[i];
                light.diffuse[i] = whitePreset.diffuse[i];
            }
            continue;
        }
        setColour(light.position, 0, 3, 3, 0);
        setColour(light.diffuse, 1, 1, 1, 0);
        setColour(light.ambient, 0, 0, 0, 0);
        setColour(light.specular, 0, 0, 0, 0);
    }

    for (float* colour : {materialDiffuse, materialSpecular, materialEmission}) setColour(colour, 0, 0, 0, 0);
    materialShininess = 0;
}
