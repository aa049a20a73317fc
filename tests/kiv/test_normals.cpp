// Facet normals, crease-angle vertex normals and the vector helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kiv/kiv.h"
#include "kiv/test_support.h"

namespace {

struct Vec {
    float x, y, z;
};

Vec normalAt(const float* array, unsigned int index) {
    return {array[3 * index], array[3 * index + 1], array[3 * index + 2]};
}

// (x, y, z) scaled to unit length the way the library does it: float sum of
// squares, double square root rounded to float, float divisions.
Vec unit(float x, float y, float z) {
    float length = static_cast<float>(std::sqrt(static_cast<double>(x * x + y * y + z * z)));
    return {x / length, y / length, z / length};
}

void expectSameBits(Vec expected, Vec actual, const std::string& where) {
    EXPECT_EQ(0, std::memcmp(&expected, &actual, sizeof(Vec)))
        << where << ": expected (" << expected.x << ", " << expected.y << ", " << expected.z << ") got (" << actual.x
        << ", " << actual.y << ", " << actual.z << ")";
}

// A unit cube, every face split into two triangles wound counter-clockwise
// seen from outside. Vertex 1 is the origin, 7 the far corner (1, 1, 1).
KivModel* makeCube() {
    return makeModel({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
                     {{1, 4, 3},
                      {1, 3, 2},  // -z
                      {5, 6, 7},
                      {5, 7, 8},  // +z
                      {1, 2, 6},
                      {1, 6, 5},  // -y
                      {4, 8, 7},
                      {4, 7, 3},  // +y
                      {1, 5, 8},
                      {1, 8, 4},  // -x
                      {2, 3, 7},
                      {2, 7, 6}});  // +x
}

bool allFinite(const float* array, unsigned int count) {
    for (unsigned int i = 3; i < 3 * (count + 1); ++i)
        if (!std::isfinite(array[i])) return false;
    return true;
}

// Vertex normals the plain way, for comparison: each vertex's corners in a
// linked list, each new corner put at the head, so a list runs from the
// highest triangle (and corner) down. Same arithmetic, same numbering as
// the library's; writes the normals and the corners' indices it would give.
struct ReferenceNormals {
    std::vector<float> normals;               // 3 per normal, slot 0 included
    std::vector<unsigned int> cornerNormals;  // 3 per triangle
    std::string messages;
};

const float* referenceFacet(const KivModel* model, unsigned int t) {
    static const float zero[3] = {0, 0, 0};
    unsigned int index = model->triangles[t].facetindex;
    return index == 0 || index > model->facetnormcount ? zero : &model->facetnorms[3 * index];
}

ReferenceNormals referenceVertexNormals(const KivModel* model, float angle) {
    auto isZero = [](const float* v) { return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f; };
    const float threshold =
        static_cast<float>(std::cos(static_cast<double>(angle) * static_cast<double>(3.1415927f) / 180.0));
    struct Entry {
        unsigned int triangle, corner;
        int next;
    };
    std::vector<int> heads(model->vertexcount + 1, -1);
    std::vector<Entry> entries;
    for (unsigned int t = 0; t < model->trianglecount; ++t)
        for (unsigned int k = 0; k < 3; ++k) {
            unsigned int vertex = model->triangles[t].vertexindices[k];
            if (vertex == 0 || vertex > model->vertexcount) continue;
            entries.push_back({t, k, heads[vertex]});
            heads[vertex] = static_cast<int>(entries.size()) - 1;
        }

    ReferenceNormals result;
    result.normals.assign(3, 0.0f);
    result.cornerNormals.assign(3 * model->trianglecount, 0);
    auto add = [&](const float* v) {
        result.normals.insert(result.normals.end(), v, v + 3);
        return static_cast<unsigned int>(result.normals.size() / 3 - 1);
    };
    for (unsigned int i = 1; i <= model->vertexcount; ++i) {
        if (heads[i] < 0) {
            result.messages += "kivVertexNormals(): vertex w/o a triangle\n";
            continue;
        }
        const float* reference = referenceFacet(model, entries[heads[i]].triangle);
        std::vector<bool> averaged;
        float sum[3] = {0, 0, 0};
        for (int e = heads[i]; e >= 0; e = entries[e].next) {
            const float* facet = referenceFacet(model, entries[e].triangle);
            bool joins = !isZero(reference) && !isZero(facet) && kivDotProduct(facet, reference) > threshold;
            averaged.push_back(joins);
            if (joins)
                for (int c = 0; c < 3; ++c) sum[c] += facet[c];
        }
        unsigned int shared = 0;
        if (std::find(averaged.begin(), averaged.end(), true) != averaged.end()) {
            kivMakeUnit(sum);
            shared = add(sum);
        }
        size_t n = 0;
        for (int e = heads[i]; e >= 0; e = entries[e].next, ++n)
            result.cornerNormals[3 * entries[e].triangle + entries[e].corner] =
                averaged[n] ? shared : add(referenceFacet(model, entries[e].triangle));
    }
    for (unsigned int t = 0; t < model->trianglecount; ++t)
        for (unsigned int k = 0; k < 3; ++k) {
            unsigned int vertex = model->triangles[t].vertexindices[k];
            if (vertex == 0 || vertex > model->vertexcount)
                result.cornerNormals[3 * t + k] = add(referenceFacet(model, t));
        }
    return result;
}

// A random mesh on a small integer grid, so that faces share planes and
// vertices: some vertices unused, some triangles naming a vertex twice or
// lying on a line, a few corners off the vertex array.
KivModel* makeRandomMesh(std::mt19937& random, unsigned int vertexcount, unsigned int trianglecount) {
    KivModel* model = static_cast<KivModel*>(std::calloc(1, sizeof(KivModel)));
    model->vertexcount = vertexcount;
    model->vertices = static_cast<float*>(std::calloc(3 * (vertexcount + 1), sizeof(float)));
    for (unsigned int i = 3; i < 3 * (vertexcount + 1); ++i) model->vertices[i] = static_cast<float>(random() % 3);
    model->trianglecount = trianglecount;
    model->triangles = static_cast<KivTriangle*>(std::calloc(trianglecount + 1, sizeof(KivTriangle)));
    for (unsigned int t = 0; t < trianglecount; ++t)
        for (int k = 0; k < 3; ++k) {
            unsigned int roll = random() % 100;
            unsigned int& index = model->triangles[t].vertexindices[k];
            if (roll < 3)
                index = roll == 0 ? 0 : vertexcount + 1 + random() % 5;  // off the array
            else if (roll < 15 && k > 0)
                index = model->triangles[t].vertexindices[k - 1];  // named twice
            else
                index = 1 + random() % (vertexcount - vertexcount / 8);  // the last eighth unused
        }
    return model;
}

// A bumpy grid of n x n vertices, every one used, two triangles a cell all
// facing up: at 90 degrees every corner of a vertex shares its normal.
KivModel* makeHeightField(std::mt19937& random, unsigned int n) {
    KivModel* model = static_cast<KivModel*>(std::calloc(1, sizeof(KivModel)));
    model->vertexcount = n * n;
    model->vertices = static_cast<float*>(std::calloc(3 * (n * n + 1), sizeof(float)));
    for (unsigned int i = 0; i < n * n; ++i) {
        model->vertices[3 * (i + 1)] = static_cast<float>(i % n);
        model->vertices[3 * (i + 1) + 1] = static_cast<float>(i / n);
        model->vertices[3 * (i + 1) + 2] = static_cast<float>(random() % 100) / 300.0f;
    }
    model->trianglecount = 2 * (n - 1) * (n - 1);
    model->triangles = static_cast<KivTriangle*>(std::calloc(model->trianglecount, sizeof(KivTriangle)));
    unsigned int t = 0;
    for (unsigned int y = 0; y + 1 < n; ++y)
        for (unsigned int x = 0; x + 1 < n; ++x) {
            unsigned int a = y * n + x + 1, b = a + 1, c = a + n, d = c + 1;
            model->triangles[t].vertexindices[0] = a;
            model->triangles[t].vertexindices[1] = b;
            model->triangles[t++].vertexindices[2] = d;
            model->triangles[t].vertexindices[0] = a;
            model->triangles[t].vertexindices[1] = d;
            model->triangles[t++].vertexindices[2] = c;
        }
    return model;
}

}  // namespace

TEST(VectorHelpers, DotCrossAndUnit) {
    float u[3] = {1, 2, 3};
    float v[3] = {4, -5, 6};
    EXPECT_EQ(12.0f, kivDotProduct(u, v));
    float n[3];
    kivCrossProduct(u, v, n);
    EXPECT_EQ(27.0f, n[0]);
    EXPECT_EQ(6.0f, n[1]);
    EXPECT_EQ(-13.0f, n[2]);

    float w[3] = {3, 0, -4};
    kivMakeUnit(w);
    EXPECT_EQ(0.6f, w[0]);
    EXPECT_EQ(0.0f, w[1]);
    EXPECT_EQ(-0.8f, w[2]);

    // A zero vector has no direction and stays as it is, without NaNs.
    float zero[3] = {0, 0, 0};
    kivMakeUnit(zero);
    EXPECT_EQ(0.0f, zero[0]);
    EXPECT_EQ(0.0f, zero[1]);
    EXPECT_EQ(0.0f, zero[2]);
}

// kivMakeUnit against the length taken in double precision and rounded to
// float, bit for bit, on vectors of every magnitude, tiny and huge ones
// included.
TEST(VectorHelpers, MakeUnitMatchesTheDoubleLength) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    for (int i = 0; i < 200000; ++i) {
        float v[3];
        for (float& c : v) c = std::ldexp(mantissa(random), static_cast<int>(random() % 120) - 80);
        if (i % 7 == 0) v[random() % 3] = 0.0f;
        float expected[3] = {v[0], v[1], v[2]};
        float sum = expected[0] * expected[0] + expected[1] * expected[1] + expected[2] * expected[2];
        float length = static_cast<float>(std::sqrt(static_cast<double>(sum)));
        if (length != 0.0f)
            for (float& c : expected) c /= length;
        kivMakeUnit(v);
        ASSERT_EQ(std::memcmp(v, expected, sizeof v), 0) << i << ": " << v[0] << " " << v[1] << " " << v[2];
    }
}

// Facet normals of a random mesh against the vector helpers applied one
// triangle at a time, bit for bit: triangles of zero area, so small that the
// length underflows, so large that it overflows, corners off the vertex
// array, and counts that are no multiple of four.
TEST(FacetNormals, MatchTheHelpersTriangleByTriangle) {
    std::mt19937 random(9);
    std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f);
    for (unsigned int trianglecount : {0u, 1u, 3u, 4u, 5u, 8u, 1001u, 4096u}) {
        KivModel* model = static_cast<KivModel*>(std::calloc(1, sizeof(KivModel)));
        model->vertexcount = 300;
        model->vertices = static_cast<float*>(std::calloc(3 * (model->vertexcount + 1), sizeof(float)));
        for (unsigned int i = 1; i <= model->vertexcount; ++i) {
            float scale = i % 50 == 0 ? 1e-25f : i % 77 == 0 ? 3e19f : 1.0f;
            for (int d = 0; d < 3; ++d) model->vertices[3 * i + d] = coordinate(random) * scale;
        }
        model->trianglecount = trianglecount;
        model->triangles = static_cast<KivTriangle*>(std::calloc(trianglecount + 1, sizeof(KivTriangle)));
        for (unsigned int t = 0; t < trianglecount; ++t)
            for (int k = 0; k < 3; ++k) {
                unsigned int index = 1 + static_cast<unsigned int>(random() % model->vertexcount);
                if (t % 9 == 4 && k == 2) index = model->triangles[t].vertexindices[0];  // zero area
                if (t == 2000) index = k == 1 ? model->vertexcount + 1 : index;          // off the array
                model->triangles[t].vertexindices[k] = index;
            }
        kivFacetNormals(model);
        ASSERT_EQ(model->facetnormcount, trianglecount);
        for (unsigned int t = 0; t < trianglecount; ++t) {
            const KivTriangle& triangle = model->triangles[t];
            ASSERT_EQ(triangle.facetindex, t + 1);
            float expected[3] = {0, 0, 0};
            bool inside = true;
            for (int k = 0; k < 3; ++k)
                inside = inside && triangle.vertexindices[k] >= 1 && triangle.vertexindices[k] <= model->vertexcount;
            if (inside) {
                const float* p0 = &model->vertices[3 * triangle.vertexindices[0]];
                const float* p1 = &model->vertices[3 * triangle.vertexindices[1]];
                const float* p2 = &model->vertices[3 * triangle.vertexindices[2]];
                float u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
                float v[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
                kivCrossProduct(u, v, expected);
                kivMakeUnit(expected);
                if (!std::isfinite(expected[0]) || !std::isfinite(expected[1]) || !std::isfinite(expected[2]))
                    expected[0] = expected[1] = expected[2] = 0.0f;
            }
            ASSERT_EQ(std::memcmp(&model->facetnorms[3 * (t + 1)], expected, sizeof expected), 0)
                << "triangle " << t << " of " << trianglecount;
        }
        kivDeleteModel(model);
    }
}

TEST(FacetNormals, FollowTheRightHandRule) {
    KivModel* model = makeModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}, {1, 3, 2}});
    kivFacetNormals(model);
    ASSERT_EQ(2u, model->facetnormcount);
    EXPECT_EQ(1u, model->triangles[0].facetindex);
    EXPECT_EQ(2u, model->triangles[1].facetindex);
    expectSameBits({0, 0, 1}, normalAt(model->facetnorms, 1), "counter-clockwise");
    expectSameBits({0, 0, -1}, normalAt(model->facetnorms, 2), "clockwise");
    kivDeleteModel(model);
}

TEST(FacetNormals, NoTrianglesAndNoVertexGetNoNormal) {
    KivModel* model = makeModel({{0, 0, 0}, {1, 0, 0}}, {});
    kivFacetNormals(model);
    EXPECT_EQ(0u, model->facetnormcount);
    ASSERT_NE(nullptr, model->facetnorms);

    testing::internal::CaptureStderr();
    kivVertexNormals(model, 90);
    EXPECT_EQ(
        "kivVertexNormals(): vertex w/o a triangle\n"
        "kivVertexNormals(): vertex w/o a triangle\n",
        testing::internal::GetCapturedStderr());
    EXPECT_EQ(0u, model->normalcount);
    kivDeleteModel(model);
}

// At 90 degrees the threshold lies just below 0, so faces at right angles
// average: each cube corner gets one shared normal leaning towards the face
// that has two triangles there.
TEST(VertexNormals, CubeAt90SharesOneNormalPerVertex) {
    KivModel* model = makeCube();
    kivFacetNormals(model);
    kivVertexNormals(model, 90);
    ASSERT_EQ(8u, model->normalcount);

    // The sum of the facet normals meeting at each vertex, one per corner.
    const Vec sums[9] = {{0, 0, 0},   {-2, -2, -2}, {2, -1, -1}, {1, 1, -2}, {-1, 2, -1},
                         {-1, -1, 2}, {1, -2, 1},   {2, 2, 2},   {-2, 1, 1}};
    for (unsigned int i = 1; i <= 8; ++i)
        expectSameBits(unit(sums[i].x, sums[i].y, sums[i].z), normalAt(model->normals, i),
                       "vertex " + std::to_string(i));
    for (unsigned int t = 0; t < model->trianglecount; ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(model->triangles[t].vertexindices[k], model->triangles[t].normalindices[k]);
    kivDeleteModel(model);
}

// At 89 degrees only triangles facing like the vertex's highest-numbered
// triangle average; every other corner gets its own copy, so each corner's
// normal is its triangle's facet normal, and the numbering is visible.
TEST(VertexNormals, CubeAt89KeepsEveryEdgeSharp) {
    KivModel* model = makeCube();
    kivFacetNormals(model);
    kivVertexNormals(model, 89);
    EXPECT_EQ(32u, model->normalcount);
    for (unsigned int t = 0; t < model->trianglecount; ++t)
        for (int k = 0; k < 3; ++k)
            expectSameBits(normalAt(model->facetnorms, model->triangles[t].facetindex),
                           normalAt(model->normals, model->triangles[t].normalindices[k]),
                           "triangle " + std::to_string(t) + " corner " + std::to_string(k));

    // Vertex 1 lies on triangles 9, 8, 5, 4, 1, 0 (list order, highest first):
    // 9 and 8 (-x) share normal 1, then one copy each in list order. Vertex 2
    // (triangles 11, 10, 4, 1) follows directly.
    struct Expected {
        unsigned int triangle, corner, normal;
    } expected[] = {{9, 0, 1}, {8, 0, 1},  {5, 0, 2},  {4, 0, 3}, {1, 0, 4},
                    {0, 0, 5}, {11, 0, 6}, {10, 0, 6}, {4, 1, 7}, {1, 2, 8}};
    for (const Expected& e : expected)
        EXPECT_EQ(e.normal, model->triangles[e.triangle].normalindices[e.corner])
            << "triangle " << e.triangle << " corner " << e.corner;
    kivDeleteModel(model);
}

TEST(VertexNormals, RunningTwiceGivesTheSameNormals) {
    KivModel* model = makeCube();
    kivFacetNormals(model);
    kivVertexNormals(model, 89);
    std::vector<float> normals(model->normals + 3, model->normals + 3 * (model->normalcount + 1));
    std::vector<KivTriangle> triangles(model->triangles, model->triangles + model->trianglecount);

    kivVertexNormals(model, 89);
    ASSERT_EQ(normals.size(), 3u * model->normalcount);
    EXPECT_EQ(0, std::memcmp(normals.data(), model->normals + 3, normals.size() * sizeof(float)));
    EXPECT_EQ(0, std::memcmp(triangles.data(), model->triangles, triangles.size() * sizeof(KivTriangle)));
    kivDeleteModel(model);
}

// Two triangles on the edge 1-2 whose planes meet at 60 degrees: below the
// crease angle the edge's vertices share the normalised sum, above it they
// keep one facet normal per triangle.
TEST(VertexNormals, CreaseAngleDecidesOverTwoFacesAt60Degrees) {
    struct Row {
        float angle;
        unsigned int normalcount;
        bool shared;
    } rows[] = {{90, 4, true}, {61, 4, true}, {59, 6, false}};
    for (const Row& row : rows) {
        KivModel* model = makeModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -0.5f, 0.8660254f}}, {{1, 2, 3}, {2, 1, 4}});
        kivFacetNormals(model);
        kivVertexNormals(model, row.angle);
        std::string where = "angle " + std::to_string(row.angle);
        EXPECT_EQ(row.normalcount, model->normalcount) << where;

        Vec a = normalAt(model->facetnorms, 1);
        Vec b = normalAt(model->facetnorms, 2);
        EXPECT_NEAR(0.5f, a.x * b.x + a.y * b.y + a.z * b.z, 1e-6f);
        const KivTriangle* t = model->triangles;
        if (row.shared) {
            Vec both = unit(b.x + a.x, b.y + a.y, b.z + a.z);
            expectSameBits(both, normalAt(model->normals, 1), where + " vertex 1");
            expectSameBits(both, normalAt(model->normals, 2), where + " vertex 2");
            EXPECT_EQ(t[0].normalindices[0], t[1].normalindices[1]);
            EXPECT_EQ(t[0].normalindices[1], t[1].normalindices[0]);
        } else {
            EXPECT_NE(t[0].normalindices[0], t[1].normalindices[1]);
            expectSameBits(a, normalAt(model->normals, t[0].normalindices[0]), where + " triangle 0");
            // Triangle 1 is the reference at both vertices: its normal is
            // the (renormalised) sum of itself alone.
            expectSameBits(unit(b.x, b.y, b.z), normalAt(model->normals, t[1].normalindices[1]), where + " triangle 1");
        }
        // The vertices on one triangle only share that triangle's facet normal.
        expectSameBits(unit(a.x, a.y, a.z), normalAt(model->normals, t[0].normalindices[2]), where + " vertex 3");
        expectSameBits(unit(b.x, b.y, b.z), normalAt(model->normals, t[1].normalindices[2]), where + " vertex 4");
        kivDeleteModel(model);
    }
}

TEST(VertexNormals, VertexWithoutTriangleIsReportedAndSkipped) {
    KivModel* model = makeModel({{0, 0, 0}, {5, 5, 5}, {1, 0, 0}, {0, 1, 0}}, {{1, 3, 4}});
    kivFacetNormals(model);
    testing::internal::CaptureStderr();
    kivVertexNormals(model, 90);
    EXPECT_EQ("kivVertexNormals(): vertex w/o a triangle\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(3u, model->normalcount);
    EXPECT_EQ(1u, model->triangles[0].normalindices[0]);
    EXPECT_EQ(2u, model->triangles[0].normalindices[1]);
    EXPECT_EQ(3u, model->triangles[0].normalindices[2]);
    kivDeleteModel(model);
}

// Triangle 0 names vertex 2 twice and has no area: its facet normal is
// (0, 0, 0), which averages with nothing, so each of its two corners at
// vertex 2 gets a copy of it, while triangle 1 keeps its own normal there.
TEST(VertexNormals, ZeroAreaTriangleNamingAVertexTwiceStaysFinite) {
    KivModel* model = makeModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 2}, {1, 2, 3}});
    kivFacetNormals(model);
    expectSameBits({0, 0, 0}, normalAt(model->facetnorms, 1), "zero-area facet");
    kivVertexNormals(model, 90);
    ASSERT_TRUE(allFinite(model->normals, model->normalcount));

    const KivTriangle* t = model->triangles;
    unsigned int first = t[0].normalindices[1], second = t[0].normalindices[2];
    EXPECT_NE(first, second);
    EXPECT_NE(t[1].normalindices[1], first);
    EXPECT_NE(t[1].normalindices[1], second);
    expectSameBits({0, 0, 0}, normalAt(model->normals, first), "first copy");
    expectSameBits({0, 0, 0}, normalAt(model->normals, second), "second copy");
    expectSameBits({0, 0, 1}, normalAt(model->normals, t[1].normalindices[1]), "good triangle");
    // Vertex 1: triangle 1 is the reference; the zero normal of triangle 0
    // does not join it.
    EXPECT_NE(t[0].normalindices[0], t[1].normalindices[0]);
    EXPECT_EQ(6u, model->normalcount);  // vertex 1: 2, vertex 2: 3, vertex 3: 1
    kivDeleteModel(model);
}

// Hand-built models may name vertices the array does not have. Such a
// triangle gets the zero facet normal; each corner off the array gets a copy
// of it after all other normals, so every corner still names a normal.
TEST(VertexNormals, CornersOutsideTheVertexArrayStayInBounds) {
    KivModel* model = makeModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}, {1, 0, 900}});
    kivFacetNormals(model);
    expectSameBits({0, 0, 0}, normalAt(model->facetnorms, 2), "off-array facet");
    kivVertexNormals(model, 90);
    // Vertex 1: triangle 1 is the reference and matches nothing, so both
    // triangles get copies (1, 2); vertices 2 and 3 get 3 and 4; the corners
    // off the array come last.
    ASSERT_EQ(6u, model->normalcount);
    EXPECT_EQ(5u, model->triangles[1].normalindices[1]);
    EXPECT_EQ(6u, model->triangles[1].normalindices[2]);
    for (unsigned int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(model->triangles[t].normalindices[k], 1u);
            EXPECT_LE(model->triangles[t].normalindices[k], model->normalcount);
        }
    EXPECT_TRUE(allFinite(model->normals, model->normalcount));
    kivDeleteModel(model);
}

// The normals, their order and every corner's index must stay those of the
// plain linked lists, bit for bit, on meshes with every oddity, at several
// crease angles, also with some facet indices naming no facet normal.
TEST(VertexNormals, MatchThePlainLinkedListsOnRandomMeshes) {
    std::mt19937 random(1221);
    for (int round = 0; round < 44; ++round) {
        // The last rounds on smooth grids, where every vertex has one normal.
        KivModel* model = round < 40 ? makeRandomMesh(random, 8 + random() % 60, 1 + random() % 200)
                                     : makeHeightField(random, 2 + random() % 12);
        kivFacetNormals(model);
        if (round % 4 == 3)
            for (unsigned int t = 0; t < model->trianglecount; t += 7)
                model->triangles[t].facetindex = t % 2 ? 0 : model->facetnormcount + 3;
        for (float angle : {0.0f, 30.0f, 90.0f, 180.0f}) {
            ReferenceNormals expected = referenceVertexNormals(model, angle);
            testing::internal::CaptureStderr();
            kivVertexNormals(model, angle);
            EXPECT_EQ(expected.messages, testing::internal::GetCapturedStderr());
            std::string where = "round " + std::to_string(round) + " angle " + std::to_string(angle);
            ASSERT_EQ(expected.normals.size() / 3 - 1, model->normalcount) << where;
            EXPECT_EQ(0, std::memcmp(expected.normals.data(), model->normals, expected.normals.size() * sizeof(float)))
                << where;
            for (unsigned int t = 0; t < model->trianglecount; ++t)
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(expected.cornerNormals[3 * t + k], model->triangles[t].normalindices[k])
                        << where << " triangle " << t << " corner " << k;
        }
        kivDeleteModel(model);
    }
}

TEST(NormalsDeathTest, PreconditionsNameTheExpression) {
    float v[3] = {1, 0, 0};
    EXPECT_DEATH(kivDotProduct(nullptr, v), "precondition `u' failed");
    EXPECT_DEATH(kivDotProduct(v, nullptr), "precondition `v' failed");
    EXPECT_DEATH(kivCrossProduct(v, v, nullptr), "precondition `n' failed");
    EXPECT_DEATH(kivMakeUnit(nullptr), "precondition `v' failed");
    EXPECT_DEATH(kivFacetNormals(nullptr), "precondition `model' failed");
    EXPECT_DEATH(kivVertexNormals(nullptr, 90), "precondition `model' failed");

    KivModel* model = makeModel({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}});
    EXPECT_DEATH(kivVertexNormals(model, 90), "precondition `model->facetnorms' failed");
    float* vertices = model->vertices;
    model->vertices = nullptr;
    EXPECT_DEATH(kivFacetNormals(model), "precondition `model->vertices' failed");
    model->vertices = vertices;
    kivDeleteModel(model);
}
