// The main view's frame: the OpenGL lights it leaves and the pixels it draws.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "main_view.h"
#include "scene_state.h"
#include "start_state.h"

namespace {

struct Vec4 {
    float v[4];
};

Vec4 lightParameter(GLenum light, GLenum name) {
    Vec4 value{{-9, -9, -9, -9}};
    glGetLightfv(light, name, value.v);
    return value;
}

void expectVec4(const Vec4& actual, float x, float y, float z, float w, const char* what) {
    const float expected[4] = {x, y, z, w};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual.v[i], expected[i], 1e-5) << what << "[" << i << "]";
}

// Two frames, so that the walls too are lit by this state's lights.
Frame settledFrame() {
    renderMain();
    return renderMain();
}

// Walls and lines take the normal left current by the previous frame; with
// no object drawn it stays the one given here, OpenGL's first-frame default.
void faceTheCamera() {
    currentShape = 3;
    glutSetWindow(mainWindow);
    glNormal3f(0, 0, 1);
}

int differingPixels(const Frame& a, const Frame& b) {
    int count = 0;
    for (int y = 200; y < 400; ++y) {
        for (int x = 300; x < 500; ++x) {
            const Rgb p = a.at(x, y), q = b.at(x, y);
            count += p.r != q.r || p.g != q.g || p.b != q.b;
        }
    }
    return count;
}

// The back wall above the object, and a side wall near the left edge.
constexpr int BACK_WALL_X = 400, BACK_WALL_Y = 540;
constexpr int LEFT_WALL_X = 30, LEFT_WALL_Y = 300;

TEST(MainView, StartsWithThePointLightAloneAtItsPlace) {
    startApp();
    setStartState();
    renderMain();

    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + 2));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT4));
    GLint shading = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shading);
    EXPECT_EQ(shading, GL_SMOOTH);

    expectVec4(lightParameter(GL_LIGHT1, GL_DIFFUSE), 1, 1, 1, 0, "point diffuse");
    expectVec4(lightParameter(GL_LIGHT1, GL_AMBIENT), 0, 0, 0, 0, "point ambient");
    expectVec4(lightParameter(GL_LIGHT1, GL_SPECULAR), 0, 0, 0, 0, "point specular");
    // (0, 3, 3) seen from the camera at (0, 0, 8), with w set to 1 by the frame.
    expectVec4(lightParameter(GL_LIGHT1, GL_POSITION), 0, 3, -5, 1, "point position");
    EXPECT_EQ(pointLightPosition[3], 1);
}

TEST(MainView, EveryLightOnTakesItsColoursPositionAndSpotSettings) {
    startApp();
    setStartState();
    ambientLightOn = directionalLightOn = spotLightOn = 1;
    renderMain();
    while (glGetError() != GL_NO_ERROR) {
    }  // the refused start cutoff

    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + 2));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT4));
    expectVec4(lightParameter(GL_LIGHT0, GL_DIFFUSE), 1, 1, 1, 0, "directional diffuse");
    // A direction: the camera's translation does not move it.
    expectVec4(lightParameter(GL_LIGHT0, GL_POSITION), 0, 3, 3, 0, "directional position");
    EXPECT_EQ(directionalLightPosition[3], 0);

    expectVec4(lightParameter(GL_LIGHT0 + 2, GL_AMBIENT), 1, 1, 1, 1, "ambient light ambient");
    expectVec4(lightParameter(GL_LIGHT0 + 2, GL_DIFFUSE), 1, 1, 1, 1, "ambient light diffuse");
    Vec4 model{};
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, model.v);
    expectVec4(model, 0.2f, 0.2f, 0.2f, 1, "light model ambient");

    expectVec4(lightParameter(GL_LIGHT4, GL_DIFFUSE), 1, 1, 1, 0, "spot diffuse");
    expectVec4(lightParameter(GL_LIGHT4, GL_POSITION), 0, 3, -5, 1, "spot position");
    float direction[3];
    glGetLightfv(GL_LIGHT4, GL_SPOT_DIRECTION, direction);
    EXPECT_EQ(direction[0], 0);
    EXPECT_EQ(direction[1], 0);
    EXPECT_EQ(direction[2], -1) << "OpenGL's default direction";
    EXPECT_EQ(lightParameter(GL_LIGHT4, GL_SPOT_EXPONENT).v[0], 50);
    EXPECT_EQ(lightParameter(GL_LIGHT4, GL_CONSTANT_ATTENUATION).v[0], 1);
    EXPECT_EQ(lightParameter(GL_LIGHT4, GL_LINEAR_ATTENUATION).v[0], 0);
    EXPECT_EQ(lightParameter(GL_LIGHT4, GL_QUADRATIC_ATTENUATION).v[0], 0);
    // 120 is refused, so the light keeps OpenGL's 180; 90 is taken.
    EXPECT_EQ(lightParameter(GL_LIGHT4, GL_SPOT_CUTOFF).v[0], 180);
    spotCutoff = 90;
    renderMain();
    EXPECT_EQ(lightParameter(GL_LIGHT4, GL_SPOT_CUTOFF).v[0], 90);

    // Switched off again, each light is disabled.
    ambientLightOn = directionalLightOn = pointLightOn = spotLightOn = 0;
    renderMain();
    for (GLenum light : {GL_LIGHT0, GL_LIGHT1, GL_LIGHT0 + 2, GL_LIGHT4}) {
        EXPECT_FALSE(glIsEnabled(light)) << "light " << light - GL_LIGHT0;
    }
}

// The pixels where `object` differs from `empty`: the object's silhouette.
std::vector<int> silhouette(const Frame& object, const Frame& empty) {
    std::vector<int> where;
    for (int i = 0; i < object.width * object.height; ++i) {
        if (std::memcmp(&object.rgba[4 * i], &empty.rgba[4 * i], 3) != 0) where.push_back(i);
    }
    return where;
}

int brightestChannel(const Frame& frame, const std::vector<int>& where) {
    int best = 0;
    for (int i : where)
        best = std::max({best, int(frame.rgba[4 * i]), int(frame.rgba[4 * i + 1]), int(frame.rgba[4 * i + 2])});
    return best;
}

TEST(MainView, ObjectLitInBrassAtStartDarkWithoutLightsBlackWithoutMaterial) {
    startApp();
    setStartState();
    const Frame lit = settledFrame();
    const Rgb brass = brightestAtCentre(lit);
    EXPECT_GT(brass.r, 100);
    EXPECT_GT(brass.r, brass.b + 40) << "brass is warm";
    EXPECT_GT(brass.g, brass.b) << "brass is warm";

    // Without an object the walls stay as lit (nothing changes the normal).
    currentShape = 3;
    const std::vector<int> object = silhouette(lit, settledFrame());
    EXPECT_GT(object.size(), 1000u) << "the model fills a good part of the view";
    currentShape = SHAPE_MODEL;

    materialOn = 0;
    EXPECT_LT(brightestChannel(settledFrame(), object), 20) << "ambient reflection only";
    materialOn = 1;

    pointLightOn = 0;
    EXPECT_LT(brightestChannel(settledFrame(), object), 20) << "the light model's ambient only";
}

TEST(MainView, WallsAreGreyUnderThePointLightAndDarkWithoutLights) {
    startApp();
    setStartState();
    faceTheCamera();
    const Frame lit = settledFrame();
    for (const Rgb& p : {lit.at(BACK_WALL_X, BACK_WALL_Y), lit.at(LEFT_WALL_X, LEFT_WALL_Y)}) {
        EXPECT_GT(p.r, 25) << "lit";
        EXPECT_NEAR(p.r, p.g, 2) << "grey";
        EXPECT_NEAR(p.g, p.b, 2) << "grey";
    }
    pointLightOn = 0;
    const Frame dark = settledFrame();
    for (const Rgb& p : {dark.at(BACK_WALL_X, BACK_WALL_Y), dark.at(LEFT_WALL_X, LEFT_WALL_Y)}) {
        EXPECT_LT(std::max({p.r, p.g, p.b}), 20) << "only the light model's ambient";
        EXPECT_NEAR(p.r, p.b, 2) << "grey";
    }
}

TEST(MainView, ShapeCodesDrawTheirSolidAndOtherValuesNothing) {
    startApp();
    setStartState();
    faceTheCamera();  // not a code: the frame has walls and markers but no object
    const Frame empty = settledFrame();
    for (int shape : {SHAPE_CONE, SHAPE_SPHERE, SHAPE_BOX, SHAPE_DOUGHNUT, SHAPE_TEAPOT}) {
        currentShape = shape;
        EXPECT_GT(differingPixels(empty, renderMain()), 2000) << "shape " << shape;
    }
}

// Frames without and with the rays in the current state, settled; the
// number of pixels around scene point (x, y, z) that the rays change.
int pixelsTheRaysChangeAround(double x, double y, double z) {
    const Frame without = settledFrame();
    showRays = true;
    testing::internal::CaptureStdout();
    const Frame with = settledFrame();
    testing::internal::GetCapturedStdout();
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble wx, wy, wz;
    gluProject(x, y, z, model, projection, viewport, &wx, &wy, &wz);
    int changed = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const Rgb a = without.at(int(wx) + dx, int(wy) + dy);
            const Rgb b = with.at(int(wx) + dx, int(wy) + dy);
            changed += a.r != b.r || a.g != b.g || a.b != b.b;
        }
    }
    return changed;
}

TEST(MainView, RaysRunFromTheLightsToTheOriginAfterTheLegend) {
    startApp();
    setStartState();
    faceTheCamera();
    pointLightPosition[0] = 2.7f;
    pointLightPosition[1] = -1.5f;
    pointLightPosition[2] = 2;
    // The strip's point light end is truncated to (2, -1, 2); a pixel half way
    // along it towards the origin differs once the rays are shown.
    EXPECT_GT(pixelsTheRaysChangeAround(1, -0.5, 1), 0);
}

// Truncation towards zero inside the range of int; beyond it the nearer
// end of the range, and 0 for NaN.
TEST(MainView, RayCoordinatesAreDefinedForEveryFloat) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        int expected;
    } cases[] = {
        {2.7f, 2},
        {-1.5f, -1},
        {-0.9f, 0},
        {0.0f, 0},
        {2.8660254f, 2},
        {2147483520.0f, 2147483520},  // the largest float below 2^31
        {-2147483648.0f, INT_MIN},
        {2147483648.0f, INT_MAX},
        {-2147483904.0f, INT_MIN},  // the next float below -2^31
        {1e30f, INT_MAX},
        {-1e30f, INT_MIN},
        {inf, INT_MAX},
        {-inf, INT_MIN},
        {std::nanf(""), 0},
        {-std::nanf(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(rayCoordinate(c.value), c.expected) << c.value;
}

// After the fifth "-" every light height is NaN, and lighting from such a
// light is no colour at all, so the rays cannot be seen; the frame still
// draws them and prints its report. (The sanitizer build checks that no
// conversion of the NaN heights is undefined.)
TEST(MainView, FrameWithEveryLightAtNaNHeightDrawsItsRays) {
    startApp();
    setStartState();
    directionalLightOn = 1;
    spotLightOn = 1;
    for (float* position : {directionalLightPosition, pointLightPosition, spotLightPosition}) {
        position[2] = std::nanf("");
    }
    showRays = true;
    testing::internal::CaptureStdout();
    renderMain();
    const std::string report = testing::internal::GetCapturedStdout();
    EXPECT_NE(report.find("****** Spot Light  *****"), std::string::npos) << report;
}

}  // namespace
