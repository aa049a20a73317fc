#include "light_table.h"

#include <GL/gl.h>

#include "scene_state.h"

// The ambient light is the light after GL_LIGHT1; the report's labels are the
// program's established console output, spelling and spacing as they are.
const LightRow lightRows[LIGHT_COUNT] = {
    {LIGHT_AMBIENT,
     GL_LIGHT0 + 2,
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
     GL_LIGHT0,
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
     GL_LIGHT1,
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
     GL_LIGHT4,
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

const LightRow* lightWithCode(int code) {
    for (const LightRow& light : lightRows) {
        if (light.code == code) return &light;
    }
    return nullptr;
}
