// The four lights as one table: each row points at the light's variables of
// the scene state, so that code treating every light alike walks the rows.
#ifndef TARNOWEL_LIGHT_TABLE_H
#define TARNOWEL_LIGHT_TABLE_H

constexpr int LIGHT_COUNT = 4;

struct LightRow {
    int code;     // selection code, also the panel row's y (LIGHT_AMBIENT ...)
    int glLight;  // handed to OpenGL as light GL_LIGHT0 + glLight
    int* on;
    float* position;  // x, y, z, w; null for the ambient light
    float w;          // the w it is handed to OpenGL with
    float* ambient;
    float* diffuse;
    float* specular;  // null for the ambient light
    char letter;      // of the legend and the panel row
    // The console report: its heading and the labels of the diffuse red,
    // blue and green lines (null for the spot light, which reports its
    // cutoff and attenuation instead).
    const char* reportHeading;
    const char* reportColours[3];
};

// Ambient, directional, point, spot: the order of the legend, the report and
// the panel rows.
extern const LightRow lightRows[LIGHT_COUNT];

// The row with this selection code, or null.
const LightRow* lightWithCode(int code);

#endif
