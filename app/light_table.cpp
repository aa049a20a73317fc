/*
 * Binds each light's codes and labels to the addresses of its scene state variables, so a change
 * made through a row is seen by all code reading the variable, though the table itself is const.
 * Drawing overwrites the fourth position component with the row's w: 0 makes OpenGL treat the
 * light as a direction, 1 as a point in space.
 */
#include "light_table.h"

#include "scene_state.h"

// The ambient light is OpenGL's light after the point light's; the report's
// labels are the program's established console output, spelling and spacing
// as they are.
const LightRow lightRows[LIGHT_COUNT] = {
    {LIGHT_AMBIENT,
     2,
     &ambientLightOn,
     nullptr,
     0,
     ambientLightAmbient,
     ambientLightDiffuse,
     nullptr,
     'A',
     "****** Ambient *****",
     {"Ambient red:", "Ambient blue:", "Ambient green:"}},
    {LIGHT_DIRECTIONAL,
     0,
     &directionalLightOn,
     directionalLightPosition,
     0,
     directionalLightAmbient,
     directionalLightDiffuse,
     directionalLightSpecular,
     'D',
     "****** Directional *****",
     {"Directional red:", "Directional blue:", "Directional green:"}},
    {LIGHT_POINT,
     1,
     &pointLightOn,
     pointLightPosition,
     1,
     pointLightAmbient,
     pointLightDiffuse,
     pointLightSpecular,
     'P',
     "****** Point *****",
     {"Point red:", "Point  blue:", "Point  green:"}},
    {LIGHT_SPOT,
     4,
     &spotLightOn,
     spotLightPosition,
     1,
     spotLightAmbient,
     spotLightDiffuse,
     spotLightSpecular,
     'S',
     "****** Spot Light  *****",
     {nullptr, nullptr, nullptr}},
};

// Searches by code, since a selection code is not a row index; the result points into the table
// and stays valid for the whole run.
const LightRow* lightWithCode(int code) {
    for (const LightRow& light : lightRows) {
        if (light.code == code) return &light;
    }
    return nullptr;
}
