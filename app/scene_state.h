// The application's whole state: process-wide variables that every callback
// of both windows reads and changes in place on GLUT's single thread. Display
// routines rebuild each picture from these alone. setStartState
// (start_state.h) gives them their start values.
#ifndef TARNOWEL_SCENE_STATE_H
#define TARNOWEL_SCENE_STATE_H

#include <iterator>

#include "kiv/kiv.h"

// Shape codes held in currentShape; any other value draws no object.
constexpr int SHAPE_CONE = 0;
constexpr int SHAPE_SPHERE = 1;
constexpr int SHAPE_BOX = 2;
constexpr int SHAPE_DOUGHNUT = 4;
constexpr int SHAPE_TEAPOT = 5;
constexpr int SHAPE_MODEL = 10;

// Light selection codes held in selectedLight; also the panel's row values.
constexpr int LIGHT_AMBIENT = 20;
constexpr int LIGHT_DIRECTIONAL = 40;
constexpr int LIGHT_POINT = 60;
constexpr int LIGHT_SPOT = 80;

// One row of the models menu: its label and the OBJ file it shows.
struct ModelRow {
    const char* name;
    const char* file;
};

// The built-in models in the order of the models menu, read from the working
// directory or else from the installed models (model_files.h); each file is
// one that tools/make_models.cpp writes.
inline constexpr ModelRow modelRows[] = {
    {"Woman", "woman.obj"},           {"Dwarf", "dwarf_attack.obj"}, {"Streetlight", "streetlight.obj"},
    {"Bottle", "bottle.obj"},         {"Wizard", "wizard.obj"},      {"Chair", "ch10.obj"},
    {"Soccerball", "soccerball.obj"}, {"Book", "book.obj"},
};
// The rows of modelRows, counted from the table itself; a model named on the
// command line is one row more.
constexpr int MODEL_COUNT = static_cast<int>(std::size(modelRows));

// On/off flags are ints holding 0 or 1, tested for equality with 1.
extern int windowWidth;   // 800, never changes
extern int windowHeight;  // 600, never changes
extern int mainWindow;
extern int panelWindow;

extern int currentShape;
extern int currentModelIndex;   // model row, 0 to modelRowCount() - 1
extern KivModel* currentModel;  // owned by the model slot
extern int currentMaterial;     // row of materialRows (material_presets.h)
extern int materialOn;

extern int ambientLightOn;
extern int directionalLightOn;
extern int pointLightOn;
extern int spotLightOn;
extern int selectedLight;
extern bool showRays;

extern float eyePosition[3];
extern float lookAtCenter[3];
extern float objectScale[3];

extern float directionalLightPosition[4];  // w is 0 whenever handed to OpenGL
extern float pointLightPosition[4];        // w is 1 whenever handed to OpenGL
extern float spotLightPosition[4];         // w is 1 whenever handed to OpenGL

extern int spotCutoff;  // degrees
extern float spotConstantAttenuation;
extern float spotLinearAttenuation;

// Colour arrays: red, green, blue, alpha.
extern float ambientLightAmbient[4];
extern float ambientLightDiffuse[4];
extern float directionalLightAmbient[4];
extern float directionalLightDiffuse[4];
extern float directionalLightSpecular[4];
extern float pointLightAmbient[4];
extern float pointLightDiffuse[4];
extern float pointLightSpecular[4];
extern float spotLightAmbient[4];
extern float spotLightDiffuse[4];
extern float spotLightSpecular[4];

// The object's material, filled from a preset every frame while materialOn.
extern float materialDiffuse[4];
extern float materialSpecular[4];
extern float materialEmission[4];
extern float materialShininess;

// Diffuse, specular, shininess (first component) and emission of the object
// while the material is off.
extern const float materialOffColour[4];

// The model named on the command line, its file as given and its label the
// file's name; both null when none was named.
extern ModelRow namedModel;

// The rows of the models menu: the built-in ones, then the named model.
inline int modelRowCount() { return namedModel.file ? MODEL_COUNT + 1 : MODEL_COUNT; }
// Row 0 to modelRowCount() - 1.
inline const ModelRow& modelRow(int row) { return row < MODEL_COUNT ? modelRows[row] : namedModel; }

#endif
