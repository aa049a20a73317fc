#include "model_slot.h"

#include <cstring>

#include "scene_state.h"

namespace {

// Reads the selected file and prepares it once; the model it replaces is
// never drawn again, so it is released.
void loadSelectedModel() {
    KivModel* replaced = currentModel;
    currentModel = kivReadOBJ(modelFiles[currentModelIndex]);
    kivFitToUnitCube(currentModel);
    kivFacetNormals(currentModel);
    kivVertexNormals(currentModel, 90);
    if (replaced) kivDeleteModel(replaced);
}

}  // namespace

void preloadModel() {
    if (!currentModel) loadSelectedModel();
}

void drawModelSlot() {
    if (std::strcmp(modelFiles[currentModelIndex], currentModel->sourcepath) != 0) {
        loadSelectedModel();
    }
    kivDraw(currentModel, KIV_SMOOTH);
}
