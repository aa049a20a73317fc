// Texture coordinate generation: planar coordinates on a fitted model and
// sphere-map values bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "kiv/test_support.h"

namespace {

// Checks the texture coordinates that the planar and sphere-map generators write into small
// models, and the corner indices that refer to them. Planar mapping makes one pair per vertex and
// reuses the vertex indices, while sphere mapping makes one pair per normal and reuses the normal
// indices. Entries count from 1, so pair k starts at 2 * k and normal k at 3 * k, with slot 0
// unused. bitsOf copies a float's bytes into an integer, so a comparison also tells 0.0f from
// -0.0f.
uint32_t bitsOf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Replaces the normals but leaves the triangles' normal indices alone; the caller sets those.
// Freeing first is fine on a makeModel result, whose normals are null.
void setNormals(KivModel* model, std::initializer_list<Point3> normals) {
    std::free(model->normals);
    model->normalcount = static_cast<unsigned int>(normals.size());
    model->normals = static_cast<float*>(std::calloc(3 * (normals.size() + 1), sizeof(float)));
    unsigned int k = 1;
    for (const Point3& n : normals) {
        model->normals[3 * k] = n.x;
        model->normals[3 * k + 1] = n.y;
        model->normals[3 * k + 2] = n.z;
        ++k;
    }
}

TEST(PlanarTexCoords, FittedModelSpansTheUnitSquareAlongX) {
    // Widest along x; after the fit x runs from -1 to 1.
    KivModel* model =
        makeModel({{-3, -1, 0}, {3, 1, 0}, {-3, 0.75f, 0}, {0, 0, -1}, {1.5f, -0.5f, 1}}, {{1, 2, 4}, {3, 5, 1}});
    // A one-pair array is already in place, so the call must replace both it and its count to
    // reach five.
    model->texcoordcount = 1;
    model->texcoords = static_cast<float*>(std::calloc(4, sizeof(float)));
    kivFitToUnitCube(model);
    kivPlanarTexCoords(model);

    ASSERT_EQ(model->texcoordcount, 5u);
    // The fit scales by 1/3, as x spans 6. Then u is (x + 1) / 2 and v is (z + 1) / 2: vertex 5
    // has x 1.5 -> 0.5 -> 0.75 and z 1 -> 1/3 -> 2/3. The y value plays no part.
    const float expected[][2] = {
        {0, 0.5f}, {1, 0.5f}, {0, 0.5f}, {0.5f, 0.5f - 1.0f / 6.0f}, {0.75f, 0.5f + 1.0f / 6.0f}};
    for (unsigned int k = 1; k <= 5; ++k) {
        EXPECT_FLOAT_EQ(model->texcoords[2 * k], expected[k - 1][0]) << "vertex " << k;
        EXPECT_FLOAT_EQ(model->texcoords[2 * k + 1], expected[k - 1][1]) << "vertex " << k;
    }
    // Vertices 1 and 3 differ only in y.
    EXPECT_EQ(model->texcoords[2], model->texcoords[6]);
    EXPECT_EQ(model->texcoords[3], model->texcoords[7]);
    for (unsigned int t = 0; t < model->trianglecount; ++t) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(model->triangles[t].texcoordindices[c], model->triangles[t].vertexindices[c]);
        }
    }
    kivDeleteModel(model);
}

TEST(PlanarTexCoords, ModelWithoutExtentStillGetsNumbers) {
    // Both points coincide, so the largest extent is 0 and dividing by it would give infinities or
    // NaN; the centre of the square is expected instead.
    KivModel* model = makeModel({{0, 0, 0}, {0, 0, 0}}, {{1, 2, 1}});
    kivPlanarTexCoords(model);
    for (unsigned int k = 1; k <= 2; ++k) {
        EXPECT_EQ(model->texcoords[2 * k], 0.5f);
        EXPECT_EQ(model->texcoords[2 * k + 1], 0.5f);
    }
    kivDeleteModel(model);
}

TEST(SphereMapTexCoords, ValuesBitForBit) {
    // The constants are close to, not equal to, multiples of pi, and the
    // axes take their own branches: these are exact single-precision results.
    const float tinyY = 0x1.e39202p-74f;  // its square loses bits: y / r > 1
    // In single precision the square of tinyY is about 7.14 times the smallest positive float and
    // is stored as 7 times it. The root is then about 0.99 of tinyY, and the quotient about 1.01.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // v follows the angle from the x axis: for (0.6, 0.8, 0), acos(0.6) is about 0.9273, and over
    // pi about 0.2952. Both directions along x give 0, 0. u can fall just below 0, so it is not
    // strictly within 0 to 1.
    const struct {
        Point3 normal;
        float u, v;
    } cases[] = {
        {{0, 1, 0}, 1.0f, 0.5f},
        {{0, -1, 0}, -5.713333e-10f, 0.5f},
        {{0, 0, 1}, 0.49999994f, 0.5f},
        {{0, 0, -1}, 0.49999994f, 0.5f},
        {{1, 0, 0}, 0.0f, 0.0f},
        {{-1, 0, 0}, 0.0f, 0.0f},
        {{0.6f, 0.8f, 0}, 1.0f, 0.29516724f},
        // Quotients that rounding or non-finite components carry past 1, or
        // make NaN, are clamped or taken as 0.
        {{0, tinyY, 0}, 1.0f, 0.5f},
        {{0, -tinyY, 0}, -5.713333e-10f, 0.5f},
        {{inf, 0, 0}, 0.0f, 0.0f},
        {{inf, 1, 0}, 1.0f, 0.5f},
        {{nan, 1, 0}, 1.0f, 0.5f},
        {{0, 0, nan}, 0.49999994f, 0.5f},
        {{0, inf, 0}, 0.5f, 0.5f},
    };
    KivModel* model = makeModel({{0, 0, 0}}, {{1, 1, 1}});
    std::free(model->normals);
    model->normalcount = sizeof cases / sizeof cases[0];
    model->normals = static_cast<float*>(std::calloc(3 * (model->normalcount + 1), sizeof(float)));
    for (unsigned int k = 1; k <= model->normalcount; ++k) {
        model->normals[3 * k] = cases[k - 1].normal.x;
        model->normals[3 * k + 1] = cases[k - 1].normal.y;
        model->normals[3 * k + 2] = cases[k - 1].normal.z;
    }
    kivSphereMapTexCoords(model);
    // Stops the test on a wrong count, since the loop below reads that many pairs.
    ASSERT_EQ(model->texcoordcount, model->normalcount);
    for (unsigned int k = 1; k <= model->normalcount; ++k) {
        const Point3& n = cases[k - 1].normal;
        EXPECT_EQ(bitsOf(model->texcoords[2 * k]), bitsOf(cases[k - 1].u))
            << "u of (" << n.x << ", " << n.y << ", " << n.z << ") is " << model->texcoords[2 * k];
        EXPECT_EQ(bitsOf(model->texcoords[2 * k + 1]), bitsOf(cases[k - 1].v))
            << "v of (" << n.x << ", " << n.y << ", " << n.z << ") is " << model->texcoords[2 * k + 1];
    }
    kivDeleteModel(model);
}

TEST(SphereMapTexCoords, ReplacesCoordinatesAndFollowsNormalIndices) {
    KivModel* model = makeModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{1, 2, 3}, {2, 4, 3}});
    setNormals(model, {{0, 1, 0}, {0, -1, 0}});
    // Each corner differs from the vertex index at the same place, so copying vertex indices by
    // mistake would show.
    const unsigned int corners[2][3] = {{2, 1, 1}, {1, 2, 2}};
    for (unsigned int t = 0; t < 2; ++t) {
        std::memcpy(model->triangles[t].normalindices, corners[t], sizeof corners[t]);
    }
    // Seven stale pairs plus slot 0 make 16 floats; the count must drop to 2, the number of
    // normals and not of the four vertices.
    model->texcoordcount = 7;
    model->texcoords = static_cast<float*>(std::calloc(16, sizeof(float)));
    kivSphereMapTexCoords(model);
    EXPECT_EQ(model->texcoordcount, 2u);
    for (unsigned int t = 0; t < 2; ++t) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(model->triangles[t].texcoordindices[c], corners[t][c]);
        }
    }
    kivDeleteModel(model);
}

TEST(TexCoordsDeathTest, PreconditionsNameTheExpression) {
    EXPECT_DEATH(kivPlanarTexCoords(nullptr), "precondition `model' failed");
    EXPECT_DEATH(kivSphereMapTexCoords(nullptr), "precondition `model' failed");
    // makeModel sets no normals, which is what trips the sphere-map check.
    KivModel* model = makeModel({{1, 2, 3}}, {{1, 1, 1}});
    EXPECT_DEATH(kivSphereMapTexCoords(model), "precondition `model->normals' failed");
    std::free(model->vertices);
    // Nulling the pointer trips the check below and also keeps kivDeleteModel from freeing the
    // array a second time.
    model->vertices = nullptr;
    EXPECT_DEATH(kivPlanarTexCoords(model), "precondition `model->vertices' failed");
    kivDeleteModel(model);
}

}  // namespace
