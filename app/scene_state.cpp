#include "scene_state.h"

int windowWidth = 800;
int windowHeight = 600;
int mainWindow = 0;
int panelWindow = 0;

int currentShape = SHAPE_MODEL;
int currentModelIndex = 0;
KivModel* currentModel = nullptr;
int currentMaterial = 0;
int materialOn = 1;

int ambientLightOn = 0;
int directionalLightOn = 0;
int pointLightOn = 1;
int spotLightOn = 0;
int selectedLight = LIGHT_POINT;
bool showRays = false;

float eyePosition[3] = {0, 0, 8};
float lookAtCenter[3] = {0, 0, 0};
float objectScale[3] = {1, 1, 1};

float directionalLightPosition[4] = {0, 3, 3, 0};
float pointLightPosition[4] = {0, 3, 3, 0};
float spotLightPosition[4] = {0, 3, 3, 0};

int spotCutoff = 120;
float spotConstantAttenuation = 1;
float spotLinearAttenuation = 0;

float ambientLightAmbient[4] = {0, 0, 0, 0};
float ambientLightDiffuse[4] = {0, 0, 0, 0};
float directionalLightAmbient[4] = {0, 0, 0, 0};
float directionalLightDiffuse[4] = {0, 0, 0, 0};
float directionalLightSpecular[4] = {0, 0, 0, 0};
float pointLightAmbient[4] = {0, 0, 0, 0};
float pointLightDiffuse[4] = {0, 0, 0, 0};
float pointLightSpecular[4] = {0, 0, 0, 0};
float spotLightAmbient[4] = {0, 0, 0, 0};
float spotLightDiffuse[4] = {0, 0, 0, 0};
float spotLightSpecular[4] = {0, 0, 0, 0};

float materialDiffuse[4] = {0, 0, 0, 0};
float materialSpecular[4] = {0, 0, 0, 0};
float materialEmission[4] = {0, 0, 0, 0};
float materialShininess = 0;

const float materialOffColour[4] = {0, 0, 0, 1};

const char* const modelFiles[MODEL_COUNT] = {
    "woman.obj",  "dwarf_attack.obj", "streetlight.obj", "bottle.obj",
    "wizard.obj", "ch10.obj",         "soccerball.obj",  "book.obj",
};

const char* const modelNames[MODEL_COUNT] = {
    "Woman", "Dwarf", "Streetlight", "Bottle", "Wizard", "Chair", "Soccerball", "Book",
};

const char* const materialNames[MATERIAL_COUNT] = {
    "Brass",  "Bronze",          "Polished Bronze", "Chrome", "Copper",   "Polished Copper", "Gold", "Pewter",
    "Silver", "Polished_Silver", "Emerald",         "Jade",   "Obsidian", "Pearl",           "Ruby",
};
