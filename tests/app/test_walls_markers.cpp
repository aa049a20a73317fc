// Geometry of the walls and the light markers, taken from OpenGL's feedback
// mode: every primitive as Mesa hands it to the rasteriser, with its window
// coordinates, compared with the model coordinates projected by gluProject.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "app_fixture.h"
#include "redisplay.h"
#include "scene_state.h"
#include "walls_markers.h"

namespace {

using Point = std::array<double, 3>;

// The orthographic view below: 50 units across 400 pixels.
constexpr double PIXELS_PER_UNIT = 400.0 / 50;

struct Primitive {
    GLenum kind;  // Mesa sends every segment as GL_LINE_TOKEN, strips unmarked
    std::vector<Point> points;
};

struct Feedback {
    std::vector<Primitive> primitives;
    GLdouble model[16], projection[16];
    GLint viewport[4];

    // Window coordinates of model point (x, y, z).
    Point project(double x, double y, double z) const {
        Point w;
        gluProject(x, y, z, model, projection, viewport, &w[0], &w[1], &w[2]);
        return w;
    }
    std::vector<const Primitive*> ofKind(GLenum a, GLenum b = 0) const {
        std::vector<const Primitive*> found;
        for (const Primitive& p : primitives) {
            if (p.kind == a || p.kind == b) found.push_back(&p);
        }
        return found;
    }
};

// Draws in the main window's context under a tilted orthographic view (so
// that no wall is seen edge-on) with lighting off, and records the feedback.
template <typename Draw>
Feedback record(Draw draw) {
    startApp();
    glutSetWindow(mainWindow);
    Feedback result;
    glViewport(0, 0, 400, 400);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-25, 25, -25, 25, -40, 40);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(20, 1, 0, 0);
    glRotatef(30, 0, 1, 0);
    glGetDoublev(GL_MODELVIEW_MATRIX, result.model);
    glGetDoublev(GL_PROJECTION_MATRIX, result.projection);
    glGetIntegerv(GL_VIEWPORT, result.viewport);
    glDisable(GL_LIGHTING);

    std::vector<GLfloat> buffer(200000);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "feedback buffer overflow";

    GLdouble after[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, after);
    EXPECT_TRUE(std::equal(after, after + 16, result.model)) << "the matrix is left as found";

    for (GLint at = 0; at < used;) {
        const GLenum token = static_cast<GLenum>(buffer[at++]);
        int count = 0;
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN)
            count = 2;
        else if (token == GL_POLYGON_TOKEN)
            count = static_cast<int>(buffer[at++]);
        else if (token == GL_POINT_TOKEN)
            count = 1;
        Primitive primitive{token, {}};
        for (int i = 0; i < count; ++i, at += 3) {
            primitive.points.push_back({buffer[at], buffer[at + 1], buffer[at + 2]});
        }
        result.primitives.push_back(primitive);
    }
    mainReshape(windowWidth, windowHeight);
    return result;
}

::testing::AssertionResult near(const Point& actual, const Point& expected) {
    for (int i = 0; i < 3; ++i) {
        if (std::abs(actual[i] - expected[i]) > (i == 2 ? 1e-4 : 2e-3)) {
            return ::testing::AssertionFailure()
                   << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ") vs (" << expected[0] << ", "
                   << expected[1] << ", " << expected[2] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// The polygons of a quad, however Mesa splits it, cover exactly its corners.
void expectQuadCorners(const std::vector<const Primitive*>& polygons, const Feedback& f,
                       const std::vector<Point>& corners, const char* what) {
    for (const Primitive* polygon : polygons) {
        for (const Point& p : polygon->points) {
            bool isCorner = false;
            for (const Point& c : corners) isCorner |= near(p, f.project(c[0], c[1], c[2]));
            EXPECT_TRUE(isCorner) << what;
        }
    }
    for (const Point& c : corners) {
        bool used = false;
        for (const Primitive* polygon : polygons) {
            for (const Point& p : polygon->points) used |= near(p, f.project(c[0], c[1], c[2]));
        }
        EXPECT_TRUE(used) << what << ": corner " << c[0] << ", " << c[1] << ", " << c[2];
    }
}

TEST(Walls, ThreeGreyQuadsOfTheirOwnDepths) {
    const Feedback f = record(drawWalls);
    const auto polygons = f.ofKind(GL_POLYGON_TOKEN);
    ASSERT_EQ(f.primitives.size(), polygons.size()) << "quads only";
    // Each quad is its own primitive; Mesa may hand one on as two triangles.
    ASSERT_TRUE(polygons.size() == 3 || polygons.size() == 6) << polygons.size();
    const size_t per = polygons.size() / 3;
    auto wall = [&](size_t i) {
        return std::vector<const Primitive*>(polygons.begin() + i * per, polygons.begin() + (i + 1) * per);
    };
    expectQuadCorners(wall(0), f, {{10, 10, -10}, {-10, 10, -10}, {-10, -10, -10}, {10, -10, -10}}, "back wall");
    expectQuadCorners(wall(1), f, {{-10, 10, -9}, {-10, 10, -2}, {-10, -10, -2}, {-10, -10, -9}}, "left wall");
    expectQuadCorners(wall(2), f, {{10, 10, -8}, {10, 10, -2}, {10, -10, -2}, {10, -10, -8}}, "right wall");

    float diffuse[4], specular[4];
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(diffuse[i], 0.3f);
        EXPECT_EQ(specular[i], 0);
    }
}

// The circle: one closed loop of 100 segments through (cos a, sin a).
void expectCircle(const Feedback& f, const std::vector<const Primitive*>& lines, float x, float y, float z, float s) {
    ASSERT_GE(lines.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        const double a = i * 6.2831853071796 / 100, b = (i + 1) % 100 * 6.2831853071796 / 100;
        EXPECT_TRUE(near(lines[i]->points[0], f.project(x + s * std::cos(a), y + s * std::sin(a), z)))
            << "circle vertex " << i;
        EXPECT_TRUE(near(lines[i]->points[1], f.project(x + s * std::cos(b), y + s * std::sin(b), z)))
            << "circle vertex " << (i + 1) % 100;
    }
}

// Ten single segments after the circle, ray k at angle a(10k) + turn,
// from (c, s) to (outer c + shift, outer s + shift).
void expectRays(const Feedback& f, const std::vector<const Primitive*>& lines, float x, float y, float z, float s,
                double turn, double outer, double shift, bool flip) {
    ASSERT_EQ(lines.size(), 110u);
    const double sign = flip ? -1 : 1;
    for (int k = 0; k < 10; ++k) {
        const Primitive& ray = *lines[100 + k];
        const double a = 10 * k * 6.2831853071796 / 100 + turn;
        const double c = std::cos(a), d = std::sin(a);
        EXPECT_TRUE(near(ray.points[0], f.project(x + sign * s * c, y + sign * s * d, z)))
            << "ray " << k << " inner end";
        EXPECT_TRUE(
            near(ray.points[1], f.project(x + sign * s * (outer * c + shift), y + sign * s * (outer * d + shift), z)))
            << "ray " << k << " outer end";
    }
}

TEST(Markers, PointMarkerBulbRaysAndStem) {
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "flipped" : "upright");
        const Feedback f = record([flip] { drawPointLightMarker(1, 2, -3, 0.5f, flip); });
        const auto lines = f.ofKind(GL_LINE_TOKEN, GL_LINE_RESET_TOKEN);
        const auto polygons = f.ofKind(GL_POLYGON_TOKEN);
        if (!flip) expectCircle(f, lines, 1, 2, -3, 0.5f);
        // The first ray is turned 0.5 radians from +x.
        expectRays(f, lines, 1, 2, -3, 0.5f, 0.5, 2.5, 0, flip);
        // The stem reaches 3.2 scale units down, or up when flipped.
        const double sign = flip ? -1 : 1;
        std::vector<Point> stem;
        for (const auto& corner : {std::array<double, 2>{-0.2, -3.2}, {-0.2, 0.2}, {0.2, 0.2}, {0.2, -3.2}}) {
            stem.push_back({1 + sign * 0.5 * corner[0], 2 + sign * 0.5 * corner[1], -3});
        }
        ASSERT_FALSE(polygons.empty());
        expectQuadCorners(polygons, f, stem, "stem");
        EXPECT_EQ(lines.size() + polygons.size(), f.primitives.size());
    }
}

TEST(Markers, DirectionalMarkerIsAYellowSunWithASphere) {
    startApp();
    glutSetWindow(mainWindow);
    glColor3f(0, 0, 1);
    const Feedback f = record([] { drawDirectionalLightMarker(-2, 1, 0, 0.3f); });
    const auto lines = f.ofKind(GL_LINE_TOKEN, GL_LINE_RESET_TOKEN);
    expectCircle(f, lines, -2, 1, 0, 0.3f);
    expectRays(f, lines, -2, 1, 0, 0.3f, 0, 2.5, 0, false);
    // The sphere of radius 1 (10 slices, 10 stacks) comes after the rays.
    const auto polygons = f.ofKind(GL_POLYGON_TOKEN);
    EXPECT_GE(polygons.size(), 80u);
    for (const Primitive* polygon : polygons) {
        for (const Point& p : polygon->points) {
            const Point centre = f.project(-2, 1, 0);
            const double radius = 0.3 * PIXELS_PER_UNIT;
            EXPECT_LE(std::hypot(p[0] - centre[0], p[1] - centre[1]), radius + 1e-3);
        }
    }
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1);
    EXPECT_EQ(colour[1], 1);
    EXPECT_EQ(colour[2], 0);
}

TEST(Markers, SpotMarkerRaysLeanToTheLowerLeft) {
    const Feedback f = record([] { drawSpotLightMarker(0.5f, -1, 2, 0.2f); });
    const auto lines = f.ofKind(GL_LINE_TOKEN, GL_LINE_RESET_TOKEN);
    EXPECT_EQ(lines.size(), f.primitives.size()) << "lines only";
    expectCircle(f, lines, 0.5f, -1, 2, 0.2f);
    expectRays(f, lines, 0.5f, -1, 2, 0.2f, 0, 2, -0.5, false);
}

}  // namespace
