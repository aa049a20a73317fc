// Fitting into the unit cube, bounding size, scaling, winding reversal and
// the scalar helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "kiv/kiv.h"
#include "kiv/test_support.h"

namespace {

// Vertices count from 1, so the copy skips the three floats of slot 0. A model with no vertices
// gives an empty vector.
std::vector<float> vertexArray(const KivModel* model) {
    return std::vector<float>(model->vertices + 3, model->vertices + 3 * (model->vertexcount + 1));
}

}  // namespace

// kivLarger compares signed values, not magnitudes: 5 wins over -7 in either position.
TEST(ScalarHelpers, MagnitudeAndLarger) {
    EXPECT_EQ(2.0f, kivMagnitude(-2.0f));
    EXPECT_EQ(3.0f, kivMagnitude(3.0f));
    EXPECT_EQ(5.0f, kivLarger(5.0f, -7.0f));
    EXPECT_EQ(5.0f, kivLarger(-7.0f, 5.0f));
    // Equal values give the first argument: -0 and +0 compare equal.
    EXPECT_TRUE(std::signbit(kivLarger(-0.0f, 0.0f)));
    EXPECT_FALSE(std::signbit(kivLarger(0.0f, -0.0f)));
    EXPECT_TRUE(std::signbit(kivMagnitude(-0.0f)));  // -0 is not less than 0
}

// Each row: the vertices, the sizes kivBoundingSize reports, the factor
// kivFitToUnitCube returns and the vertices afterwards, all exact.
TEST(FitToUnitCube, BoundingSizeFactorAndResult) {
    // The expected size of an axis is the sum of the magnitudes of its lowest and highest
    // coordinate, not their distance: x from 2 to 4 gives 6, and a single vertex at 5 gives 10.
    // The factor is 2 over the largest size, so 2/6 and 2/10, or 1 when that size is 0. Centring
    // uses the true midpoint, so x = 2 becomes (2 - 3) / 3.
    const float third = 1.0f / 3.0f;
    struct Row {
        const char* name;
        std::vector<Point3> points;
        float sizes[3];
        float factor;
        std::vector<float> after;
    } rows[] = {
        {"straddles the origin", {{-3, -1, -1}, {3, 1, 1}}, {6, 2, 2}, third, {-1, -third, -third, 1, third, third}},
        {"one side of the origin",
         {{2, 2, 2}, {4, 3, 3}, {3, 2.5f, 2.5f}},
         {6, 5, 5},
         third,
         {-third, (2 - 2.5f) * third, (2 - 2.5f) * third, third, 0.5f * third, 0.5f * third, 0, 0, 0}},
        {"single vertex", {{5, 0, 0}}, {10, 0, 0}, 0.2f, {0, 0, 0}},
        {"every vertex at the origin", {{0, 0, 0}, {0, 0, 0}}, {0, 0, 0}, 1.0f, {0, 0, 0, 0, 0, 0}},
        {"no vertices", {}, {0, 0, 0}, 1.0f, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KivModel* model = makeModel({}, {});
        // The row's own vertices replace the array from makeModel, which is freed here because
        // kivDeleteModel will only see the new one.
        std::free(model->vertices);
        model->vertexcount = static_cast<unsigned int>(row.points.size());
        // The extra slot keeps the pointer non-null even for the row without vertices, as the
        // precondition on model->vertices demands.
        model->vertices = static_cast<float*>(std::calloc(3 * (row.points.size() + 1), sizeof(float)));
        for (size_t i = 0; i < row.points.size(); ++i)
            std::memcpy(&model->vertices[3 * (i + 1)], &row.points[i], sizeof(Point3));

        // A size is never negative, so -1 shows whether each entry was written, even where the
        // answer is 0.
        float sizes[3] = {-1, -1, -1};
        kivBoundingSize(model, sizes);
        EXPECT_EQ(row.sizes[0], sizes[0]);
        EXPECT_EQ(row.sizes[1], sizes[1]);
        EXPECT_EQ(row.sizes[2], sizes[2]);

        EXPECT_EQ(row.factor, kivFitToUnitCube(model));
        EXPECT_EQ(row.after, vertexArray(model));
        kivDeleteModel(model);
    }
}

// A second fit of a box that straddled the origin changes nothing; one that
// did not was left smaller than the cube and is now enlarged to touch it.
TEST(FitToUnitCube, FittingAgain) {
    // The first fit leaves x spanning -1 to 1, a size of 2, hence the factor of exactly 1 the
    // second time.
    KivModel* straddling = makeModel({{-3, -1, -1}, {3, 1, 1}}, {});
    kivFitToUnitCube(straddling);
    std::vector<float> once = vertexArray(straddling);
    EXPECT_EQ(1.0f, kivFitToUnitCube(straddling));
    EXPECT_EQ(once, vertexArray(straddling));
    kivDeleteModel(straddling);

    // Sizes 6, 5, 5 give a first factor of 1/3, which leaves x at -1/3 to 1/3. That box is
    // centred, so its size is now the real 2/3 and the second factor is 3. Rounding in the thirds
    // calls for the tolerant comparison.
    KivModel* aside = makeModel({{2, 2, 2}, {4, 3, 3}}, {});
    kivFitToUnitCube(aside);
    EXPECT_FLOAT_EQ(3.0f, kivFitToUnitCube(aside));
    float sizes[3];
    kivBoundingSize(aside, sizes);
    EXPECT_FLOAT_EQ(2.0f, sizes[0]);
    EXPECT_FLOAT_EQ(1.0f, sizes[1]);
    kivDeleteModel(aside);
}

// The facet normals are computed before scaling and must stay as they were, even though the
// vertices they came from have moved.
TEST(ScaleModel, MinusOneMirrorsVerticesOnly) {
    KivModel* model = makeModel({{1, -2, 3}, {0.5f, 0, -4}}, {{1, 2, 2}});
    kivFacetNormals(model);
    std::vector<float> facets(model->facetnorms, model->facetnorms + 6);
    kivScaleModel(model, -1.0f);
    EXPECT_EQ((std::vector<float>{-1, 2, -3, -0.5f, -0.0f, 4}), vertexArray(model));
    // Vector comparison treats -0 and 0 as equal, so the sign is checked apart. Index 7 is the y
    // of vertex 2, after the three floats of slot 0.
    EXPECT_TRUE(std::signbit(model->vertices[4 + 3]));
    EXPECT_EQ(facets, std::vector<float>(model->facetnorms, model->facetnorms + 6));
    kivDeleteModel(model);
}

namespace {

// A two-triangle model with normals, texture coordinates and facet normals,
// every corner index distinct.
KivModel* makeDressedModel() {
    KivModel* model = makeModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{1, 2, 3}, {2, 4, 3}});
    kivFacetNormals(model);
    model->normalcount = 6;
    model->normals = static_cast<float*>(std::calloc(3 * 7, sizeof(float)));
    model->texcoordcount = 6;
    model->texcoords = static_cast<float*>(std::calloc(2 * 7, sizeof(float)));
    // Slot 0 stays zero. The values run from -1.25 to 3 in steps of 0.25, all exact in a float, so
    // negated normals can be compared for equality.
    for (unsigned int i = 3; i < 21; ++i) model->normals[i] = 0.25f * static_cast<float>(i) - 2.0f;
    for (unsigned int t = 0; t < 2; ++t)
        for (unsigned int k = 0; k < 3; ++k) {
            // Triangle 0 gets normals 1, 2, 3 and texture coordinates 6, 5, 4; triangle 1 gets 4,
            // 5, 6 and 3, 2, 1. No corner shares an index between the two kinds, so mixing them up
            // shows.
            model->triangles[t].normalindices[k] = 3 * t + k + 1;
            model->triangles[t].texcoordindices[k] = 6 - (3 * t + k);
        }
    return model;
}

}  // namespace

TEST(FlipWinding, ReversesCornersAndNegatesNormalsAndTwiceRestores) {
    KivModel* model = makeDressedModel();
    std::vector<KivTriangle> triangles(model->triangles, model->triangles + 2);
    std::vector<float> normals(model->normals, model->normals + 21);
    std::vector<float> facets(model->facetnorms, model->facetnorms + 9);

    kivFlipWinding(model);
    for (unsigned int t = 0; t < 2; ++t) {
        const KivTriangle& before = triangles[t];
        const KivTriangle& after = model->triangles[t];
        // Corners 0 and 2 change places and the middle one stays. The facet index is kept because
        // the normal it refers to is negated in place.
        EXPECT_EQ(before.vertexindices[0], after.vertexindices[2]);
        EXPECT_EQ(before.vertexindices[1], after.vertexindices[1]);
        EXPECT_EQ(before.vertexindices[2], after.vertexindices[0]);
        EXPECT_EQ(before.normalindices[0], after.normalindices[2]);
        EXPECT_EQ(before.texcoordindices[2], after.texcoordindices[0]);
        EXPECT_EQ(before.facetindex, after.facetindex);
    }
    for (unsigned int i = 3; i < 21; ++i) EXPECT_EQ(-normals[i], model->normals[i]);
    EXPECT_EQ(-facets[5], model->facetnorms[5]);

    kivFlipWinding(model);
    // Comparing bytes also tells -0 from 0, so two flips must restore even the sign of zero
    // components.
    EXPECT_EQ(0, std::memcmp(triangles.data(), model->triangles, 2 * sizeof(KivTriangle)));
    EXPECT_EQ(0, std::memcmp(normals.data(), model->normals, 21 * sizeof(float)));
    EXPECT_EQ(0, std::memcmp(facets.data(), model->facetnorms, 9 * sizeof(float)));

    // The reversed corners agree with the negated facet normals.
    kivFlipWinding(model);
    // Facet normals recomputed from the reversed corners must equal the negated ones. Here the
    // vectors are compared by value, so a zero may differ in sign.
    std::vector<float> negated(model->facetnorms, model->facetnorms + 9);
    kivFacetNormals(model);
    EXPECT_EQ(negated, std::vector<float>(model->facetnorms, model->facetnorms + 9));
    kivDeleteModel(model);
}

// The swaps of normal and texture indices hang on the counts: without
// normals and texture coordinates whatever the slots hold stays put.
TEST(FlipWinding, CountsZeroSwapOnlyVertexIndices) {
    KivModel* model = makeModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}});
    kivFacetNormals(model);
    KivTriangle& triangle = model->triangles[0];
    // These indices refer to no existing entries; they are just marks that would move if the swap
    // ignored the counts.
    for (unsigned int k = 0; k < 3; ++k) {
        triangle.normalindices[k] = 7 + k;
        triangle.texcoordindices[k] = 4 + k;
    }
    kivFlipWinding(model);
    EXPECT_EQ(3u, triangle.vertexindices[0]);
    EXPECT_EQ(1u, triangle.vertexindices[2]);
    EXPECT_EQ(7u, triangle.normalindices[0]);
    EXPECT_EQ(4u, triangle.texcoordindices[0]);
    // The facet normal of this counterclockwise triangle was +1 in z and is still negated.
    EXPECT_EQ(-1.0f, model->facetnorms[5]);
    kivDeleteModel(model);
}

TEST(FitDeathTest, PreconditionsNameTheExpression) {
    float sizes[3];
    EXPECT_DEATH(kivFitToUnitCube(nullptr), "precondition `model' failed");
    EXPECT_DEATH(kivBoundingSize(nullptr, sizes), "precondition `model' failed");
    EXPECT_DEATH(kivFlipWinding(nullptr), "precondition `model' failed");

    KivModel* model = makeModel({{0, 0, 0}}, {});
    EXPECT_DEATH(kivBoundingSize(model, nullptr), "precondition `dimensions' failed");
    // The pointer is kept so that it can be put back before kivDeleteModel, which would otherwise
    // never see the array. The death tests themselves run in child processes and leave this model
    // alone.
    float* vertices = model->vertices;
    model->vertices = nullptr;
    EXPECT_DEATH(kivFitToUnitCube(model), "precondition `model->vertices' failed");
    EXPECT_DEATH(kivBoundingSize(model, sizes), "precondition `model->vertices' failed");
    model->vertices = vertices;
    kivDeleteModel(model);
}
