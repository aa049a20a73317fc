#include "scene_state.h"

// createWindows passes the size to glutInitWindowSize before it calls setStartState, so both
// values must already be set here.
int windowWidth = 800;
int windowHeight = 600;
int mainWindow;
int panelWindow;

// Every variable below is given its start value by setStartState
// (start_state.cpp), the one place those values are written: the panel's
// resets of the camera and the spot light call its parts (start_state.h).
int currentShape;
int currentModelIndex;
KivModel* currentModel;
int currentMaterial;
int materialOn;

int ambientLightOn;
int directionalLightOn;
int pointLightOn;
int spotLightOn;
int selectedLight;
bool showRays;

float eyePosition[3];
float lookAtCenter[3];
float objectScale[3];

float directionalLightPosition[4];
float pointLightPosition[4];
float spotLightPosition[4];

int spotCutoff;
float spotConstantAttenuation;
float spotLinearAttenuation;

float ambientLightAmbient[4];
float ambientLightDiffuse[4];
float directionalLightAmbient[4];
float directionalLightDiffuse[4];
float directionalLightSpecular[4];
float pointLightAmbient[4];
float pointLightDiffuse[4];
float pointLightSpecular[4];
float spotLightAmbient[4];
float spotLightDiffuse[4];
float spotLightSpecular[4];

float materialDiffuse[4];
float materialSpecular[4];
float materialEmission[4];
float materialShininess;

const float materialOffColour[4] = {0, 0, 0, 1};

ModelRow namedModel = {nullptr, nullptr};
