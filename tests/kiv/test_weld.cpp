// Welding: the model-level results, and the grid search against the plain
// quadratic scan it replaces, on inputs chosen to strain the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kiv/test_support.h"

namespace {

// The plain scan: each vector against every representative so far, the
// first (lowest-numbered) match wins. Returns the representatives (1-based,
// slot 0 unused) and each input's number.
std::vector<float> referenceUnique(const std::vector<float>& vectors, float epsilon,
                                   std::vector<unsigned int>& numbers) {
    const size_t count = vectors.size() / 3 - 1;
    std::vector<float> distinct(3, 0.0f);
    numbers.assign(count + 1, 0);
    for (size_t i = 1; i <= count; ++i) {
        const float* v = &vectors[3 * i];
        unsigned int number = 0;
        for (size_t j = 1; j < distinct.size() / 3 && number == 0; ++j) {
            if (kivWithinTolerance(v, &distinct[3 * j], epsilon)) {
                number = static_cast<unsigned int>(j);
            }
        }
        if (number == 0) {
            distinct.insert(distinct.end(), v, v + 3);
            number = static_cast<unsigned int>(distinct.size() / 3 - 1);
        }
        numbers[i] = number;
    }
    return distinct;
}

bool sameFloats(const float* a, const float* b, size_t n) { return std::memcmp(a, b, n * sizeof(float)) == 0; }

// Runs kivUniqueVectors on a copy of `vectors` and compares everything with
// the reference: distinct count, representatives bit for bit, numbers in x,
// untouched y and z.
void expectSameAsScan(const std::vector<float>& vectors, float epsilon) {
    std::vector<unsigned int> expectedNumbers;
    const std::vector<float> expected = referenceUnique(vectors, epsilon, expectedNumbers);
    const unsigned int expectedCount = static_cast<unsigned int>(expected.size() / 3 - 1);

    std::vector<float> input = vectors;
    unsigned int count = static_cast<unsigned int>(vectors.size() / 3 - 1);
    float* distinct = kivUniqueVectors(input.data(), &count, epsilon);
    ASSERT_EQ(count, expectedCount) << "epsilon " << epsilon;
    EXPECT_TRUE(sameFloats(&distinct[3], &expected[3], 3 * static_cast<size_t>(count))) << "epsilon " << epsilon;
    for (size_t i = 1; i < expectedNumbers.size(); ++i) {
        ASSERT_EQ(input[3 * i], static_cast<float>(expectedNumbers[i])) << "vector " << i << ", epsilon " << epsilon;
        ASSERT_TRUE(sameFloats(&input[3 * i + 1], &vectors[3 * i + 1], 2)) << "vector " << i;
    }
    std::free(distinct);
}

struct Builder {
    std::vector<float> v{0.0f, 0.0f, 0.0f};
    void add(float x, float y, float z) { v.insert(v.end(), {x, y, z}); }
};

void shuffle(Builder& b, std::mt19937& rng) {
    const size_t count = b.v.size() / 3 - 1;
    for (size_t i = count; i > 1; --i) {
        const size_t j = 1 + rng() % i;
        for (int a = 0; a < 3; ++a) {
            std::swap(b.v[3 * i + a], b.v[3 * j + a]);
        }
    }
}

TEST(UniqueVectors, GridMatchesPlainScanOnRandomClustersAndChains) {
    std::mt19937 rng(20261221);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (float epsilon : {0.5f, 0.1f, 0.0375f, 3.0f}) {
        Builder uniform;
        for (int i = 0; i < 2000; ++i) {
            uniform.add(10 * unit(rng), 10 * unit(rng), 10 * unit(rng));
        }
        expectSameAsScan(uniform.v, epsilon);

        // Tight clusters whose members straddle each other's tolerance.
        Builder clusters;
        for (int c = 0; c < 40; ++c) {
            const float cx = 5 * unit(rng), cy = 5 * unit(rng), cz = 5 * unit(rng);
            for (int i = 0; i < 40; ++i) {
                clusters.add(cx + 1.2f * epsilon * unit(rng), cy + 1.2f * epsilon * unit(rng),
                             cz + 1.2f * epsilon * unit(rng));
            }
        }
        shuffle(clusters, rng);
        expectSameAsScan(clusters.v, epsilon);

        // Chains with steps just below epsilon: each link is close to its
        // neighbours, so which ones merge depends on order, not closeness.
        Builder chains;
        for (int c = 0; c < 30; ++c) {
            const float y = 2 * epsilon * static_cast<float>(c % 5);
            for (int i = 0; i < 30; ++i) {
                chains.add(0.999f * epsilon * static_cast<float>(i), y, 0.5f * epsilon * static_cast<float>(c / 5));
            }
        }
        Builder reversed;
        for (size_t i = chains.v.size() / 3 - 1; i >= 1; --i) {
            reversed.add(chains.v[3 * i], chains.v[3 * i + 1], chains.v[3 * i + 2]);
        }
        expectSameAsScan(chains.v, epsilon);
        expectSameAsScan(reversed.v, epsilon);
        shuffle(chains, rng);
        expectSameAsScan(chains.v, epsilon);
    }
}

TEST(UniqueVectors, GridMatchesPlainScanOnCellBordersAndExactDistances) {
    // Coordinates on and one float beside multiples of epsilon and of the
    // grid's slightly larger cells, so differences of exactly epsilon and
    // rounding at the cell borders both occur.
    // The last two tolerances put the grid's narrowest cell width at either
    // end of its range (twice epsilon, just over a power of two, and just
    // under one); flat inputs get the narrowest width, spread ones wider.
    std::mt19937 rng(7);
    for (float epsilon : {0.1f, 1.0f, 0.3f, 1e-3f, 0.0625f, std::nextafter(1.0f / 16.0625f, 0.0f)}) {
        // Multiples of epsilon, and of every power of two from epsilon to
        // 64 epsilon (a grid's likely cell widths), each also moved by
        // epsilon, and one float either side of all of them; combined on
        // three axes they put vectors near several borders at once.
        std::vector<float> steps = {epsilon};
        for (float p = std::exp2(std::floor(std::log2(epsilon))); p <= 64 * epsilon; p *= 2) {
            steps.push_back(p);
        }
        std::vector<float> values;
        for (int k = -3; k <= 3; ++k) {
            for (float step : steps) {
                const float border = static_cast<float>(k) * step;
                for (float c : {border, border - epsilon, border + epsilon}) {
                    values.insert(values.end(), {c, std::nextafter(c, -1e30f), std::nextafter(c, 1e30f)});
                }
            }
        }
        Builder b;
        for (int i = 0; i < 4000; ++i) {
            b.add(values[rng() % values.size()], values[rng() % values.size()], values[rng() % values.size()]);
        }
        expectSameAsScan(b.v, epsilon);
        // The same along x alone, y and z agreeing, so that x decides.
        Builder alongX;
        for (int i = 0; i < 2000; ++i) {
            alongX.add(values[rng() % values.size()], (rng() % 2) * epsilon / 2, 0.0f);
        }
        expectSameAsScan(alongX.v, epsilon);
    }
}

TEST(UniqueVectors, GridMatchesPlainScanOnExtremeValues) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float big = std::numeric_limits<float>::max();
    std::vector<float> values = {0.0f,     -0.0f,
                                 tiny,     -tiny,
                                 2 * tiny, 1e-40f,
                                 1.0f,     std::nextafter(1.0f, 2.0f),
                                 1e7f,     std::nextafter(1e7f, 0.0f),
                                 8.8e12f,  -3e30f,
                                 big,      -big,
                                 inf,      -inf,
                                 nan};
    std::mt19937 rng(99);
    Builder b;
    for (int i = 0; i < 3000; ++i) {
        b.add(values[rng() % values.size()], values[rng() % values.size()], values[rng() % values.size()]);
    }
    // Tiny tolerances put large coordinates beyond the ordinary cell range;
    // huge ones make differences overflow; the rest take the other paths.
    for (float epsilon : {tiny, 3 * tiny, 1e-6f, 1.0f, 2.0f, 1e30f, big, inf, 0.0f, -1.0f, nan}) {
        expectSameAsScan(b.v, epsilon);
    }
}

TEST(UniqueVectors, WritesNumbersIntoXAndReturnsFirstOccurrences) {
    Builder b;
    b.add(1.0f, 2.0f, 3.0f);
    b.add(5.0f, 6.0f, 7.0f);
    b.add(1.25f, 2.0f, 3.0f);
    unsigned int count = 3;
    float* distinct = kivUniqueVectors(b.v.data(), &count, 0.5f);
    ASSERT_EQ(count, 2u);
    const float expected[] = {0, 0, 0, 1, 2, 3, 5, 6, 7};
    EXPECT_TRUE(sameFloats(distinct, expected, 9));
    const float numbered[] = {0, 0, 0, 1, 2, 3, 2, 6, 7, 1, 2, 3};
    EXPECT_TRUE(sameFloats(b.v.data(), numbered, 12));
    std::free(distinct);
}

struct WeldCase {
    const char* name;
    std::vector<Point3> points;
    std::vector<Corner3> faces;
    float epsilon;
    std::vector<Point3> expectedPoints;
    std::vector<Corner3> expectedFaces;
};

KivModel* modelOf(const std::vector<Point3>& points, const std::vector<Corner3>& faces) {
    KivModel* model = makeModel({}, {});
    std::free(model->vertices);
    std::free(model->triangles);
    model->vertexcount = static_cast<unsigned int>(points.size());
    model->vertices = static_cast<float*>(std::calloc(3 * (points.size() + 1), sizeof(float)));
    for (size_t k = 0; k < points.size(); ++k) {
        model->vertices[3 * k + 3] = points[k].x;
        model->vertices[3 * k + 4] = points[k].y;
        model->vertices[3 * k + 5] = points[k].z;
    }
    model->trianglecount = static_cast<unsigned int>(faces.size());
    model->triangles = static_cast<KivTriangle*>(std::calloc(faces.size() + 1, sizeof(KivTriangle)));
    for (size_t t = 0; t < faces.size(); ++t) {
        model->triangles[t].vertexindices[0] = faces[t].a;
        model->triangles[t].vertexindices[1] = faces[t].b;
        model->triangles[t].vertexindices[2] = faces[t].c;
        model->triangles[t].normalindices[0] = 7;
        model->triangles[t].texcoordindices[2] = 9;
    }
    return model;
}

TEST(WeldVertices, MergesAsDescribed) {
    const WeldCase cases[] = {
        {"chain is not transitive",
         {{0, 0, 0}, {0.6f, 0, 0}, {1.2f, 0, 0}},
         {{1, 2, 3}},
         1.0f,
         {{0, 0, 0}, {1.2f, 0, 0}},
         {{1, 1, 2}}},
        {"epsilon 0 merges nothing",
         {{1, 1, 1}, {1, 1, 1}, {2, 2, 2}},
         {{1, 2, 3}, {3, 2, 1}},
         0.0f,
         {{1, 1, 1}, {1, 1, 1}, {2, 2, 2}},
         {{1, 2, 3}, {3, 2, 1}}},
        {"exact duplicates merge, later numbers drop",
         {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}},
         {{1, 2, 4}, {3, 4, 2}},
         1e-6f,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {{1, 2, 3}, {1, 3, 2}}},
        {"unused vertex keeps its place",
         {{0, 0, 0}, {5, 5, 5}, {1, 0, 0}, {0, 1, 0}},
         {{1, 3, 4}},
         0.1f,
         {{0, 0, 0}, {5, 5, 5}, {1, 0, 0}, {0, 1, 0}},
         {{1, 3, 4}}},
        {"nothing to merge",
         {{3, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.25f}, {0.1f, 0.1f, 2}},
         {{1, 2, 3}, {2, 3, 4}},
         0.2f,
         {{3, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.25f}, {0.1f, 0.1f, 2}},
         {{1, 2, 3}, {2, 3, 4}}},
        {"lowest-numbered representative wins",
         {{0, 0, 0}, {1.5f, 0, 0}, {0.8f, 0, 0}},
         {{3, 2, 1}},
         1.0f,
         {{0, 0, 0}, {1.5f, 0, 0}},
         {{1, 2, 1}}},
        {"one axis apart is apart",
         {{0, 0, 0}, {0.1f, 0.1f, 1.0f}},
         {{1, 2, 2}},
         1.0f,
         {{0, 0, 0}, {0.1f, 0.1f, 1.0f}},
         {{1, 2, 2}}},
        {"indices outside the array stay", {{0, 0, 0}, {0, 0, 0}}, {{0, 2, 3}}, 1.0f, {{0, 0, 0}}, {{0, 1, 3}}},
    };
    for (const WeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        KivModel* model = modelOf(c.points, c.faces);
        kivWeldVertices(model, c.epsilon);
        ASSERT_EQ(model->vertexcount, c.expectedPoints.size());
        for (size_t k = 0; k < c.expectedPoints.size(); ++k) {
            const float expected[3] = {c.expectedPoints[k].x, c.expectedPoints[k].y, c.expectedPoints[k].z};
            EXPECT_TRUE(sameFloats(&model->vertices[3 * k + 3], expected, 3)) << "vertex " << k + 1;
        }
        for (size_t t = 0; t < c.expectedFaces.size(); ++t) {
            const unsigned int* corners = model->triangles[t].vertexindices;
            EXPECT_EQ(corners[0], c.expectedFaces[t].a) << "triangle " << t;
            EXPECT_EQ(corners[1], c.expectedFaces[t].b) << "triangle " << t;
            EXPECT_EQ(corners[2], c.expectedFaces[t].c) << "triangle " << t;
            EXPECT_EQ(model->triangles[t].normalindices[0], 7u);
            EXPECT_EQ(model->triangles[t].texcoordindices[2], 9u);
        }
        kivDeleteModel(model);
    }
}

// Beyond 2^24 vertices a float can no longer name every vertex: vertex
// 2^24 + 1 would come back as 2^24. With epsilon 0 every number must stay.
TEST(WeldVertices, RenumbersExactlyBeyondFloatRange) {
    const unsigned int count = (1u << 24) + 3;
    KivModel* model = makeModel({}, {{count - 2, count - 1, count}});
    std::free(model->vertices);
    model->vertexcount = count;
    model->vertices = static_cast<float*>(std::calloc(3 * (static_cast<size_t>(count) + 1), sizeof(float)));
    kivWeldVertices(model, 0.0f);
    EXPECT_EQ(model->vertexcount, count);
    EXPECT_EQ(model->triangles[0].vertexindices[0], count - 2);
    EXPECT_EQ(model->triangles[0].vertexindices[1], count - 1);
    EXPECT_EQ(model->triangles[0].vertexindices[2], count);
    kivDeleteModel(model);
}

}  // namespace
