// The console light report and the legend letters drawn in the main view.
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <string>

#include "app_fixture.h"
#include "legend_report.h"
#include "redisplay.h"
#include "scene_state.h"

namespace {

void setRgb(float* colour, float r, float g, float b) {
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
}

// Returns exactly what one printLightReport call writes. GoogleTest allows one stdout capture at a
// time, so call this only while no other capture is open.
std::string report() {
    testing::internal::CaptureStdout();
    printLightReport();
    return testing::internal::GetCapturedStdout();
}

TEST(LightReport, PrintsTheLightsThatAreOnInOrder) {
    setRgb(ambientLightDiffuse, 1, 1, 1);
    setRgb(directionalLightDiffuse, 1, 1, 1);
    setRgb(pointLightDiffuse, 1, 1, 1);
    spotCutoff = 120;
    spotConstantAttenuation = 1;
    spotLinearAttenuation = 0;

    // All the colours above are set, yet only the point light is on, so the exact match also shows
    // that lights that are off print nothing.
    setLights(0, 0, 1, 0);
    EXPECT_EQ(report(), "****** Point *****\nPoint red:1\nPoint  blue:1\nPoint  green:1\n");

    setLights(0, 0, 0, 1);
    EXPECT_EQ(report(),
              "****** Spot Light  *****\nSpot Light cutoff:120\nSpot Light constant attenuatiton:1\n"
              "Spot Light linear attenuation:0\n");

    setLights(0, 0, 0, 0);
    EXPECT_EQ(report(), "");

    // A flag counts only when it holds exactly 1.
    setLights(2, -1, 0, 0);
    // Both values are nonzero and would pass a plain truth test; the empty report shows that the
    // comparison is with 1.
    EXPECT_EQ(report(), "");
}

TEST(LightReport, NumbersUseSixSignificantDigitsBlueBeforeGreen) {
    setLights(1, 1, 1, 1);
    // The arguments run red, green, blue but the report prints blue second: -0.5 appears before
    // the green 1/3, which six digits cut to 0.333333.
    setRgb(ambientLightDiffuse, 0.5f, 1.0f / 3, -0.5f);
    setRgb(directionalLightDiffuse, 1.5f, 0, 2);
    // A float cannot hold 123456789 exactly, but the difference is far below the sixth digit, so
    // the text is still 1.23457e+08.
    setRgb(pointLightDiffuse, 1.5f, 0.25f, 123456789.0f);
    spotCutoff = -4;
    // The panel's attenuation steps: 1 + 0.2 + 0.2 and 0 - 0.2, each stored as a float.
    spotConstantAttenuation = static_cast<float>(static_cast<double>(static_cast<float>(1 + 0.2)) + 0.2);
    spotLinearAttenuation = static_cast<float>(-0.2);
    EXPECT_EQ(report(),
              "****** Ambient *****\n"
              "Ambient red:0.5\n"
              "Ambient blue:-0.5\n"
              "Ambient green:0.333333\n"
              "****** Directional *****\n"
              "Directional red:1.5\n"
              "Directional blue:2\n"
              "Directional green:0\n"
              "****** Point *****\n"
              "Point red:1.5\n"
              "Point  blue:1.23457e+08\n"
              "Point  green:0.25\n"
              "****** Spot Light  *****\n"
              "Spot Light cutoff:-4\n"
              "Spot Light constant attenuatiton:1.4\n"
              "Spot Light linear attenuation:-0.2\n");
}

// Adds up the advance of each letter in pixels, and gives 0 for an empty string. The width lookup
// needs GLUT to be initialised, so call this only after startApp.
int legendWidth(const char* text) {
    int width = 0;
    for (const char* c = text; *c; ++c) width += glutBitmapWidth(GLUT_BITMAP_HELVETICA_12, *c);
    return width;
}

// The legend starts at the projection of the scene point (-4, -4, 0) and
// advances by the Helvetica 12 widths of its letters and bars.
TEST(Legend, DrawsTheLettersOfWhatIsOnAtMinusFourMinusFour) {
    startApp();
    struct Case {
        int material, ambient, directional, point, spot;
        const char* text;
    };
    // The flags stand in the order of the letters M, A, D, P, S. The last row has everything off
    // and expects no advance at all.
    const Case cases[] = {
        {1, 0, 0, 1, 0, "M|P|"},
        {1, 1, 1, 1, 1, "M|A|D|P|S|"},
        {0, 1, 0, 0, 1, "A|S|"},
        {0, 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The matrix and raster queries below read the context of the current window, so the main
        // window is selected first.
        glutSetWindow(mainWindow);
        mainReshape(windowWidth, windowHeight);
        materialOn = c.material;
        setLights(c.ambient, c.directional, c.point, c.spot);

        double model[16], projection[16];
        int viewport[4];
        // The matrices are read before drawLegend runs, so the expected start does not depend on
        // anything drawLegend does to them.
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        double startX, startY, startZ;
        gluProject(-4, -4, 0, model, projection, viewport, &startX, &startY, &startZ);

        testing::internal::CaptureStdout();
        drawLegend();
        std::string printed = testing::internal::GetCapturedStdout();

        float raster[4];
        // Each bitmap character moves the raster position right by its width, so after drawing it
        // stands at the start plus the whole text. For "M|P|" that is the sum of four widths; for
        // the empty legend it must still be the projected start.
        glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
        EXPECT_NEAR(raster[0], startX + legendWidth(c.text), 0.01);
        EXPECT_NEAR(raster[1], startY, 0.01);
        // The report comes with the legend.
        testing::internal::CaptureStdout();
        // No flag or colour has changed since drawLegend, so a second report must give the same
        // text.
        printLightReport();
        EXPECT_EQ(printed, testing::internal::GetCapturedStdout());
        // Mesa's software rasteriser has crashed at exit when a context went
        // down with these bitmaps still queued; draw them now.
        glFinish();
    }
}

}  // namespace
