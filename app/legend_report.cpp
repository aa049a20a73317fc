#include "legend_report.h"

#include <GL/glut.h>
#include <cstdarg>
#include <cstdio>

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
    drawLegendEntry(ambientLightOn, 'A');
    drawLegendEntry(directionalLightOn, 'D');
    drawLegendEntry(pointLightOn, 'P');
    drawLegendEntry(spotLightOn, 'S');
    printLightReport();
}

// Blue comes before green, and the labels' spelling and spacing are the
// program's established console output.
void printLightReport() {
    if (ambientLightOn == 1) {
        reportLine("****** Ambient *****");
        reportLine("Ambient red:%g", ambientLightDiffuse[0]);
        reportLine("Ambient blue:%g", ambientLightDiffuse[2]);
        reportLine("Ambient green:%g", ambientLightDiffuse[1]);
    }
    if (directionalLightOn == 1) {
        reportLine("****** Directional *****");
        reportLine("Directional red:%g", directionalLightDiffuse[0]);
        reportLine("Directional blue:%g", directionalLightDiffuse[2]);
        reportLine("Directional green:%g", directionalLightDiffuse[1]);
    }
    if (pointLightOn == 1) {
        reportLine("****** Point *****");
        reportLine("Point red:%g", pointLightDiffuse[0]);
        reportLine("Point  blue:%g", pointLightDiffuse[2]);
        reportLine("Point  green:%g", pointLightDiffuse[1]);
    }
    if (spotLightOn == 1) {
        reportLine("****** Spot Light  *****");
        reportLine("Spot Light cutoff:%d", spotCutoff);
        reportLine("Spot Light constant attenuatiton:%g", spotConstantAttenuation);
        reportLine("Spot Light linear attenuation:%g", spotLinearAttenuation);
    }
}
