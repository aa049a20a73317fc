// Facet normals, smoothed vertex normals with a crease angle, and the 3-vector
// helpers they are built from. All vector arithmetic is single precision; the
// crease threshold is the only double step.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "allocate.h"
#include "check.h"
#include "compiler.h"
#include "error.h"
#include "kiv/kiv.h"
#include "message.h"
#include "simd.h"

namespace {

using kiv::internal::ALLOCATE_LARGE;
using kiv::internal::ALLOCATE_ZEROED;
using kiv::internal::allocateOrExit;

// What the smoothing keeps per vertex while it walks the triangles from the
// highest-numbered down (and each triangle's corners from the last): that
// order meets a vertex's corners in the order of its list of corners, from
// the highest triangle down, so the first one met names the reference
// facet and the sum adds the facets in list order.
struct VertexSmoothing {
    const float* reference;  // the first facet met; null for none yet
    unsigned int averaged;   // corners whose facet joined the sum
    unsigned int apart;      // corners that keep their own facet's normal
};

// The reference of a vertex whose first facet has no direction: NaN compares
// false, so no facet joins it.
const float matchesNothing[3] = {NAN, NAN, NAN};

// A facet normal that could not be computed (zero-area triangle, corner off
// the vertex array) is stored as (0, 0, 0); it takes part in no average.
bool isZero(const float* v) { return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f; }

bool isFinite(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

const float zeroVector[3] = {0.0f, 0.0f, 0.0f};

// The triangle's facet normal, or the zero vector when its facetindex names
// no slot of facetnorms (triangles changed since kivFacetNormals ran).
const float* facetNormalOf(const KivModel* model, const KivTriangle& triangle) {
    unsigned int index = triangle.facetindex;
    if (index == 0 || index > model->facetnormcount) return zeroVector;
    return &model->facetnorms[3 * index];
}

[[noreturn]] KIV_COLD KIV_NOINLINE void tooManyNormals() {
    KivError error;
    kiv::internal::setError(&error, false, 0, "kivVertexNormals() failed: more than %u normals.\n", UINT_MAX);
    kiv::internal::exitWith(error);
}

}  // namespace

float kivDotProduct(const float* u, const float* v) {
    KIV_REQUIRE(u);
    KIV_REQUIRE(v);
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}

void kivCrossProduct(const float* u, const float* v, float* n) {
    KIV_REQUIRE(u);
    KIV_REQUIRE(v);
    KIV_REQUIRE(n);
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
}

// A zero vector has no direction; it is left as it is rather than turned
// into NaNs.
void kivMakeUnit(float* v) {
    KIV_REQUIRE(v);
    float sum = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    // The single-precision square root: the same value as the double one
    // rounded to float (double has more than twice float's digits plus two,
    // so the second rounding never changes a square root), at less cost.
    float length = std::sqrt(sum);
    if (length == 0.0f) return;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

void kivFacetNormals(KivModel* model) {
    KIV_REQUIRE(model);
    KIV_REQUIRE(model->vertices);

    std::free(model->facetnorms);
    model->facetnormcount = model->trianglecount;
    model->facetnorms =
        static_cast<float*>(allocateOrExit(3 * (static_cast<size_t>(model->facetnormcount) + 1), sizeof(float),
                                           ALLOCATE_ZEROED | ALLOCATE_LARGE, "kivFacetNormals", "the facet normals"));

    const float* vertices = model->vertices;
    const unsigned int count = model->vertexcount;
    unsigned int t = 0;
    // Four triangles at a time whose corners all lie on the vertex array,
    // with the same operations in the same order as the one-at-a-time loop
    // below, which takes the rest.
    for (; t + 4 <= model->trianglecount; t += 4) {
        KivTriangle* four = &model->triangles[t];
        bool inside = true;
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 3; ++k) inside &= four[j].vertexindices[k] - 1u < count;
        if (!inside) break;
        const float* corners[4][3];
        for (int j = 0; j < 4; ++j) {
            four[j].facetindex = t + j + 1;
            for (int k = 0; k < 3; ++k) corners[j][k] = &vertices[3 * static_cast<size_t>(four[j].vertexindices[k])];
        }
        kiv::internal::facetNormals4(corners, &model->facetnorms[3 * (static_cast<size_t>(t) + 1)]);
    }
    for (; t < model->trianglecount; ++t) {
        KivTriangle& triangle = model->triangles[t];
        triangle.facetindex = t + 1;
        float* normal = &model->facetnorms[3 * (static_cast<size_t>(t) + 1)];

        unsigned int i0 = triangle.vertexindices[0];
        unsigned int i1 = triangle.vertexindices[1];
        unsigned int i2 = triangle.vertexindices[2];
        if (i0 == 0 || i0 > count || i1 == 0 || i1 > count || i2 == 0 || i2 > count) continue;  // stays (0, 0, 0)

        const float* p0 = &vertices[3 * static_cast<size_t>(i0)];
        const float* p1 = &vertices[3 * static_cast<size_t>(i1)];
        const float* p2 = &vertices[3 * static_cast<size_t>(i2)];
        float u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        float v[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        kivCrossProduct(u, v, normal);
        kivMakeUnit(normal);
        // Coordinates so large that the edges overflow give no direction either.
        if (!isFinite(normal)) normal[0] = normal[1] = normal[2] = 0.0f;
    }
}

void kivVertexNormals(KivModel* model, float angle) {
    KIV_REQUIRE(model);
    KIV_REQUIRE(model->facetnorms);

    // 90 degrees gives a threshold just below 0, so faces at right angles
    // still average.
    const float threshold =
        static_cast<float>(std::cos(static_cast<double>(angle) * static_cast<double>(3.1415927f) / 180.0));

    const unsigned int vertexcount = model->vertexcount;
    const unsigned int trianglecount = model->trianglecount;

    std::free(model->normals);
    model->normals = nullptr;
    model->normalcount = 0;
    // First walk: each vertex's reference and sum (in sums[3 * vertex]). A
    // zero facet normal matches nothing, itself included; the reference is
    // the first triangle's, not the running average.
    VertexSmoothing* smoothing = static_cast<VertexSmoothing*>(
        allocateOrExit(static_cast<size_t>(vertexcount) + 1, sizeof(VertexSmoothing), ALLOCATE_ZEROED | ALLOCATE_LARGE,
                       "kivVertexNormals", "the vertices' smoothing"));
    float* sums =
        static_cast<float*>(allocateOrExit(3 * (static_cast<size_t>(vertexcount) + 1), sizeof(float),
                                           ALLOCATE_ZEROED | ALLOCATE_LARGE, "kivVertexNormals", "the vertices' sums"));
    size_t outside = 0;  // corners on no vertex
    for (unsigned int t = trianglecount; t-- > 0;) {
        const KivTriangle& triangle = model->triangles[t];
        const float* facet = facetNormalOf(model, triangle);
        const bool usable = !isZero(facet);
        for (int k = 2; k >= 0; --k) {
            const unsigned int vertex = triangle.vertexindices[k];
            if (vertex == 0 || vertex > vertexcount) {
                ++outside;
                continue;
            }
            VertexSmoothing& v = smoothing[vertex];
            if (!v.reference) v.reference = usable ? facet : matchesNothing;
            if (usable && kivDotProduct(facet, v.reference) > threshold) {
                float* sum = &sums[3 * static_cast<size_t>(vertex)];
                sum[0] += facet[0];
                sum[1] += facet[1];
                sum[2] += facet[2];
                ++v.averaged;
            } else {
                ++v.apart;
            }
        }
    }

    // Numbering, vertex by vertex: the shared normal first, then one for each
    // corner apart; the corners on no vertex come after all of them.
    size_t normalcount = outside;
    bool oneEach = outside == 0;  // every vertex exactly one normal, its sum
    for (unsigned int i = 1; i <= vertexcount; ++i) {
        const VertexSmoothing& v = smoothing[i];
        normalcount += (v.averaged != 0) + static_cast<size_t>(v.apart);
        oneEach &= v.averaged != 0 && v.apart == 0;
    }
    float* working;
    unsigned int nextNormal = 1;
    if (oneEach) {
        // The usual smooth mesh: normal i is vertex i's sum, and every corner
        // names the normal of its vertex. Slot 0 stays (0, 0, 0).
        working = sums;
        for (unsigned int i = 1; i <= vertexcount; ++i) kivMakeUnit(&sums[3 * static_cast<size_t>(i)]);
        nextNormal += vertexcount;
        for (unsigned int t = 0; t < trianglecount; ++t) {
            KivTriangle& triangle = model->triangles[t];
            for (int k = 0; k < 3; ++k) triangle.normalindices[k] = triangle.vertexindices[k];
        }
    } else {
        // Up to one normal per corner: three times the triangles can pass
        // what a count holds. (One normal each is one per vertex.)
        if (normalcount > UINT_MAX) tooManyNormals();
        // From here on `averaged` holds the vertex's shared normal (0 for
        // none) and `apart` the normal its next corner apart gets.
        working = static_cast<float*>(
            allocateOrExit(3 * (normalcount + 1), sizeof(float), ALLOCATE_LARGE, "kivVertexNormals", "the normals"));
        working[0] = working[1] = working[2] = 0.0f;
        for (unsigned int i = 1; i <= vertexcount; ++i) {
            VertexSmoothing& v = smoothing[i];
            if (!v.reference) {
                kiv::internal::sendText(KIV_WARNING, kiv::internal::STREAM_ERROR,
                                        "kivVertexNormals(): vertex w/o a triangle\n");
                continue;
            }
            if (v.averaged) {
                float* sum = &sums[3 * static_cast<size_t>(i)];
                kivMakeUnit(sum);
                std::memcpy(&working[3 * static_cast<size_t>(nextNormal)], sum, 3 * sizeof(float));
                v.averaged = nextNormal++;
            }
            const unsigned int apart = v.apart;
            v.apart = nextNormal;
            nextNormal += apart;
        }
        std::free(sums);

        // Second walk, in the order of the first, each corner judged again
        // the same way: every corner's normal.
        for (unsigned int t = trianglecount; t-- > 0;) {
            KivTriangle& triangle = model->triangles[t];
            const float* facet = facetNormalOf(model, triangle);
            const bool usable = !isZero(facet);
            for (int k = 2; k >= 0; --k) {
                const unsigned int vertex = triangle.vertexindices[k];
                if (vertex == 0 || vertex > vertexcount) continue;
                VertexSmoothing& v = smoothing[vertex];
                if (usable && kivDotProduct(facet, v.reference) > threshold) {
                    triangle.normalindices[k] = v.averaged;
                } else {
                    std::memcpy(&working[3 * static_cast<size_t>(v.apart)], facet, 3 * sizeof(float));
                    triangle.normalindices[k] = v.apart++;
                }
            }
        }
    }
    std::free(smoothing);

    // Corners whose vertex index lies outside the vertex array belong to no
    // vertex; each gets a copy of its triangle's facet normal after all the
    // others, so that every corner still names a valid normal.
    if (outside) {
        for (unsigned int t = 0; t < trianglecount; ++t) {
            KivTriangle& triangle = model->triangles[t];
            for (unsigned int k = 0; k < 3; ++k) {
                unsigned int vertex = triangle.vertexindices[k];
                if (vertex != 0 && vertex <= vertexcount) continue;
                std::memcpy(&working[3 * static_cast<size_t>(nextNormal)], facetNormalOf(model, triangle),
                            3 * sizeof(float));
                triangle.normalindices[k] = nextNormal++;
            }
        }
    }
    model->normals = working;
    model->normalcount = nextNormal - 1;
}
