#include "model_slot.h"

#include "model_files.h"
#include "scene_state.h"

namespace {

// The model row that currentModel was read for; -1 before the first read.
int loadedRow = -1;

// Reads the selected row's file and prepares it once; the model it replaces
// is never drawn again, so it is released. A built-in model is looked for
// where model_files.h says, a named one read as given.
void loadSelectedModel() {
    const ModelRow& row = modelRow(currentModelIndex);
    const std::string path = currentModelIndex < MODEL_COUNT ? builtInModelPath(row.file) : std::string(row.file);
    KivModel* replaced = currentModel;
    currentModel = kivReadOBJ(path.c_str());
    kivFitToUnitCube(currentModel);
    kivFacetNormals(currentModel);
    kivVertexNormals(currentModel, 90);
    loadedRow = currentModelIndex;
    if (replaced) kivDeleteModel(replaced);
}

}  // namespace

void preloadModel() {
    if (!currentModel) loadSelectedModel();
}

void drawModelSlot() {
    if (currentModelIndex != loadedRow) loadSelectedModel();
    kivDraw(currentModel, KIV_SMOOTH);
}
