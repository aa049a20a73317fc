// Fitting into the unit cube, bounding size, uniform scaling and winding
// reversal: in-place changes to a model's geometry.
#include <cmath>

#include "check.h"
#include "kiv/kiv.h"

namespace {

// Largest and smallest coordinate on each axis, starting from vertex 1.
// The caller makes sure the model has at least one vertex.
struct Box {
    float largest[3];
    float smallest[3];
};

Box boundingBox(const KivModel* model) {
    const float* vertices = model->vertices;
    Box box;
    for (int a = 0; a < 3; ++a) box.largest[a] = box.smallest[a] = vertices[3 + a];
    for (unsigned int i = 1; i <= model->vertexcount; ++i) {
        const float* p = &vertices[3 * static_cast<size_t>(i)];
        for (int a = 0; a < 3; ++a) {
            if (box.largest[a] < p[a]) box.largest[a] = p[a];
            if (box.smallest[a] > p[a]) box.smallest[a] = p[a];
        }
    }
    return box;
}

// |largest| + |smallest|: the extent when the box straddles the origin,
// more than it when the box lies on one side.
float sizeAlong(const Box& box, int axis) { return kivMagnitude(box.largest[axis]) + kivMagnitude(box.smallest[axis]); }

}  // namespace

float kivMagnitude(float f) { return f < 0.0f ? -f : f; }

float kivLarger(float a, float b) { return b > a ? b : a; }

// A model without vertices is left alone and gets the factor 1. A model of
// no extent (every vertex at the origin, sizes 0, or sizes so small that the
// factor overflows) is only centred and gets the factor 1 too: there is
// nothing to scale, and an infinite factor would fill it with NaNs.
float kivFitToUnitCube(KivModel* model) {
    KIV_REQUIRE(model);
    KIV_REQUIRE(model->vertices);
    if (model->vertexcount == 0) return 1.0f;

    Box box = boundingBox(model);
    float w = sizeAlong(box, 0);
    float h = sizeAlong(box, 1);
    float d = sizeAlong(box, 2);

    float centre[3];
    for (int a = 0; a < 3; ++a) {
        float sum = box.largest[a] + box.smallest[a];
        centre[a] = static_cast<float>(static_cast<double>(sum) / 2.0);
    }

    float largest = kivLarger(kivLarger(w, h), d);
    float scale = static_cast<float>(2.0 / static_cast<double>(largest));
    if (!std::isfinite(scale)) scale = 1.0f;

    float* vertices = model->vertices;
    for (unsigned int i = 1; i <= model->vertexcount; ++i) {
        float* p = &vertices[3 * static_cast<size_t>(i)];
        for (int a = 0; a < 3; ++a) {
            p[a] = p[a] - centre[a];
            p[a] = p[a] * scale;
        }
    }
    return scale;
}

void kivBoundingSize(const KivModel* model, float* dimensions) {
    KIV_REQUIRE(model);
    KIV_REQUIRE(model->vertices);
    KIV_REQUIRE(dimensions);
    if (model->vertexcount == 0) {
        dimensions[0] = dimensions[1] = dimensions[2] = 0.0f;
        return;
    }
    Box box = boundingBox(model);
    for (int a = 0; a < 3; ++a) dimensions[a] = sizeAlong(box, a);
}

void kivScaleModel(KivModel* model, float scale) {
    float* vertices = model->vertices;
    for (unsigned int i = 1; i <= model->vertexcount; ++i) {
        float* p = &vertices[3 * static_cast<size_t>(i)];
        p[0] *= scale;
        p[1] *= scale;
        p[2] *= scale;
    }
}

// The middle corner stays; each corner keeps its own vertex, normal and
// texture coordinate, so the indices and the negated normals stay consistent.
void kivFlipWinding(KivModel* model) {
    KIV_REQUIRE(model);
    for (unsigned int t = 0; t < model->trianglecount; ++t) {
        KivTriangle& triangle = model->triangles[t];
        unsigned int swap = triangle.vertexindices[0];
        triangle.vertexindices[0] = triangle.vertexindices[2];
        triangle.vertexindices[2] = swap;
        if (model->normalcount != 0) {
            swap = triangle.normalindices[0];
            triangle.normalindices[0] = triangle.normalindices[2];
            triangle.normalindices[2] = swap;
        }
        if (model->texcoordcount != 0) {
            swap = triangle.texcoordindices[0];
            triangle.texcoordindices[0] = triangle.texcoordindices[2];
            triangle.texcoordindices[2] = swap;
        }
    }
    if (model->facetnorms) {
        for (size_t i = 3; i < 3 * (static_cast<size_t>(model->facetnormcount) + 1); ++i)
            model->facetnorms[i] = -model->facetnorms[i];
    }
    if (model->normals) {
        for (size_t i = 3; i < 3 * (static_cast<size_t>(model->normalcount) + 1); ++i)
            model->normals[i] = -model->normals[i];
    }
}
