#include "legend_report.h"

#include <GL/glut.h>
#include <cstdarg>
#include <cstdio>

#include "light_table.h"
#include "scene_state.h"

namespace {

// One console line: formatted, ended and flushed on its own.
void reportLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void reportLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void drawLegendEntry(int flag, char letter) {
    if (flag != 1) return;
    glutBitmapCharacter(GLUT_BITMAP_HELVETICA_12, letter);
    glutBitmapCharacter(GLUT_BITMAP_HELVETICA_12, '|');
}

}  // namespace

// The letters get no colour of their own: lighting is on, so OpenGL lights the
// raster position with the object's material.
void drawLegend() {
    glRasterPos2i(-4, -4);
    drawLegendEntry(materialOn, 'M');
    for (const LightRow& light : lightRows) drawLegendEntry(*light.on, light.letter);
    printLightReport();
}

// Blue comes before green.
void printLightReport() {
    constexpr int reportedComponents[3] = {0, 2, 1};
    for (const LightRow& light : lightRows) {
        if (*light.on != 1) continue;
        reportLine("%s", light.reportHeading);
        if (light.reportColours[0]) {
            for (int i = 0; i < 3; ++i) {
                reportLine("%s%g", light.reportColours[i], light.diffuse[reportedComponents[i]]);
            }
        } else {
            reportLine("Spot Light cutoff:%d", spotCutoff);
            reportLine("Spot Light constant attenuatiton:%g", spotConstantAttenuation);
            reportLine("Spot Light linear attenuation:%g", spotLinearAttenuation);
        }
    }
}
