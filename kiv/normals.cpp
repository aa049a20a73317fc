// Facet normals, smoothed vertex normals with a crease angle, and the 3-vector
// helpers they are built from. All vector arithmetic is single precision; the
// length in kivMakeUnit and the crease threshold are the only double steps.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kiv/check.h"
#include "kiv/kiv.h"

namespace {

constexpr unsigned int noEntry = 0xFFFFFFFFu;

// One corner of one triangle in the list of the vertex it stands on. The
// entries of all corners live in one block and link by index, so building
// the lists costs no allocation per corner.
struct CornerEntry {
    unsigned int triangle;  // 0-based
    unsigned int next;      // next entry of the same vertex, or noEntry
    unsigned char corner;   // 0, 1 or 2
    unsigned char averaged;
};

// A facet normal that could not be computed (zero-area triangle, corner off
// the vertex array) is stored as (0, 0, 0); it takes part in no average.
bool isZero(const float* v)
{
    return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f;
}

bool isFinite(const float* v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

const float zeroVector[3] = {0.0f, 0.0f, 0.0f};

// The triangle's facet normal, or the zero vector when its facetindex names
// no slot of facetnorms (triangles changed since kivFacetNormals ran).
const float* facetNormalOf(const KivModel* model, const KivTriangle& triangle)
{
    unsigned int index = triangle.facetindex;
    if (index == 0 || index > model->facetnormcount)
        return zeroVector;
    return &model->facetnorms[3 * index];
}

}  // namespace

float kivDotProduct(const float* u, const float* v)
{
    KIV_REQUIRE(u);
    KIV_REQUIRE(v);
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}

void kivCrossProduct(const float* u, const float* v, float* n)
{
    KIV_REQUIRE(u);
    KIV_REQUIRE(v);
    KIV_REQUIRE(n);
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
}

// A zero vector has no direction; it is left as it is rather than turned
// into NaNs.
void kivMakeUnit(float* v)
{
    KIV_REQUIRE(v);
    float sum = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    float length = static_cast<float>(std::sqrt(static_cast<double>(sum)));
    if (length == 0.0f)
        return;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

void kivFacetNormals(KivModel* model)
{
    KIV_REQUIRE(model);
    KIV_REQUIRE(model->vertices);

    std::free(model->facetnorms);
    model->facetnormcount = model->trianglecount;
    model->facetnorms =
        static_cast<float*>(std::calloc(3 * (static_cast<size_t>(model->facetnormcount) + 1), sizeof(float)));

    const float* vertices = model->vertices;
    for (unsigned int t = 0; t < model->trianglecount; ++t) {
        KivTriangle& triangle = model->triangles[t];
        triangle.facetindex = t + 1;
        float* normal = &model->facetnorms[3 * (static_cast<size_t>(t) + 1)];

        unsigned int i0 = triangle.vertexindices[0];
        unsigned int i1 = triangle.vertexindices[1];
        unsigned int i2 = triangle.vertexindices[2];
        unsigned int count = model->vertexcount;
        if (i0 == 0 || i0 > count || i1 == 0 || i1 > count || i2 == 0 || i2 > count)
            continue;  // stays (0, 0, 0)

        const float* p0 = &vertices[3 * static_cast<size_t>(i0)];
        const float* p1 = &vertices[3 * static_cast<size_t>(i1)];
        const float* p2 = &vertices[3 * static_cast<size_t>(i2)];
        float u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        float v[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        kivCrossProduct(u, v, normal);
        kivMakeUnit(normal);
        // Coordinates so large that the edges overflow give no direction either.
        if (!isFinite(normal))
            normal[0] = normal[1] = normal[2] = 0.0f;
    }
}

void kivVertexNormals(KivModel* model, float angle)
{
    KIV_REQUIRE(model);
    KIV_REQUIRE(model->facetnorms);

    // 90 degrees gives a threshold just below 0, so faces at right angles
    // still average.
    const float threshold = static_cast<float>(
        std::cos(static_cast<double>(angle) * static_cast<double>(3.1415927f) / 180.0));

    const unsigned int vertexcount = model->vertexcount;
    const unsigned int trianglecount = model->trianglecount;
    const size_t corners = 3 * static_cast<size_t>(trianglecount);

    std::free(model->normals);
    model->normals = nullptr;
    model->normalcount = 0;
    // At most one normal per corner.
    float* working = static_cast<float*>(std::calloc(3 * (corners + 1), sizeof(float)));

    unsigned int* heads = static_cast<unsigned int*>(std::malloc((static_cast<size_t>(vertexcount) + 1) * sizeof(unsigned int)));
    for (size_t i = 0; i <= vertexcount; ++i)
        heads[i] = noEntry;
    CornerEntry* entries = static_cast<CornerEntry*>(std::malloc((corners + 1) * sizeof(CornerEntry)));

    // Each entry goes to the head of its vertex's list: the lists run from
    // the highest-numbered triangle down. Corners on no vertex join no list.
    unsigned int entrycount = 0;
    for (unsigned int t = 0; t < trianglecount; ++t) {
        for (unsigned char k = 0; k < 3; ++k) {
            unsigned int vertex = model->triangles[t].vertexindices[k];
            if (vertex == 0 || vertex > vertexcount)
                continue;
            CornerEntry& entry = entries[entrycount];
            entry.triangle = t;
            entry.corner = k;
            entry.averaged = 0;
            entry.next = heads[vertex];
            heads[vertex] = entrycount;
            ++entrycount;
        }
    }

    unsigned int nextNormal = 1;
    for (unsigned int i = 1; i <= vertexcount; ++i) {
        unsigned int head = heads[i];
        if (head == noEntry) {
            std::fputs("kivVertexNormals(): vertex w/o a triangle\n", stderr);
            continue;
        }

        // Compare against the first triangle in the list, not the running
        // average. A zero facet normal matches nothing, itself included.
        const float* reference = facetNormalOf(model, model->triangles[entries[head].triangle]);
        bool referenceUsable = !isZero(reference);
        float sum[3] = {0.0f, 0.0f, 0.0f};
        bool anyAveraged = false;
        for (unsigned int e = head; e != noEntry; e = entries[e].next) {
            const float* facet = facetNormalOf(model, model->triangles[entries[e].triangle]);
            float dot = kivDotProduct(facet, reference);
            if (referenceUsable && !isZero(facet) && dot > threshold) {
                entries[e].averaged = 1;
                sum[0] += facet[0];
                sum[1] += facet[1];
                sum[2] += facet[2];
                anyAveraged = true;
            } else {
                entries[e].averaged = 0;
            }
        }

        unsigned int shared = 0;
        if (anyAveraged) {
            kivMakeUnit(sum);
            std::memcpy(&working[3 * static_cast<size_t>(nextNormal)], sum, sizeof sum);
            shared = nextNormal++;
        }

        for (unsigned int e = head; e != noEntry; e = entries[e].next) {
            KivTriangle& triangle = model->triangles[entries[e].triangle];
            if (entries[e].averaged) {
                triangle.normalindices[entries[e].corner] = shared;
            } else {
                std::memcpy(&working[3 * static_cast<size_t>(nextNormal)], facetNormalOf(model, triangle),
                            3 * sizeof(float));
                triangle.normalindices[entries[e].corner] = nextNormal++;
            }
        }
    }

    // Corners whose vertex index lies outside the vertex array were in no
    // list; each gets a copy of its triangle's facet normal after all the
    // others, so that every corner still names a valid normal.
    if (entrycount != corners) {
        for (unsigned int t = 0; t < trianglecount; ++t) {
            KivTriangle& triangle = model->triangles[t];
            for (unsigned int k = 0; k < 3; ++k) {
                unsigned int vertex = triangle.vertexindices[k];
                if (vertex != 0 && vertex <= vertexcount)
                    continue;
                std::memcpy(&working[3 * static_cast<size_t>(nextNormal)], facetNormalOf(model, triangle),
                            3 * sizeof(float));
                triangle.normalindices[k] = nextNormal++;
            }
        }
    }

    std::free(entries);
    std::free(heads);

    model->normalcount = nextNormal - 1;
    model->normals =
        static_cast<float*>(std::malloc(3 * (static_cast<size_t>(model->normalcount) + 1) * sizeof(float)));
    model->normals[0] = model->normals[1] = model->normals[2] = 0.0f;
    std::memcpy(&model->normals[3], &working[3], 3 * static_cast<size_t>(model->normalcount) * sizeof(float));
    std::free(working);
}
