// Texture coordinate generation: a planar projection of the vertices onto the
// x-z plane, and a sphere-style mapping of the normals' directions. Both
// replace the model's texcoords and point every corner at the new pairs.
#include "kiv/kiv.h"

#include <cmath>
#include <cstdlib>

#include "allocate.h"
#include "check.h"

namespace {

// Releases the old coordinates and allocates count + 1 zeroed pairs.
void replaceTexcoords(KivModel* model, unsigned int count, const char* function) {
    std::free(model->texcoords);
    model->texcoordcount = count;
    model->texcoords = static_cast<float*>(kiv::internal::allocateOrExit(2 * (static_cast<size_t>(count) + 1),
                                                                         sizeof(float), kiv::internal::ALLOCATE_ZEROED,
                                                                         function, "the texture coordinates"));
}

// The inverse sine and cosine need an argument in [-1, 1]. Rounding can carry
// a quotient just past 1 in magnitude, and a normal with an infinite or NaN
// component gives an infinite or NaN quotient: clamp the former and take 0
// for NaN, so every normal maps to a number.
double unitQuotient(float quotient) {
    if (std::isnan(quotient)) {
        return 0.0;
    }
    if (quotient > 1.0f) {
        return 1.0;
    }
    if (quotient < -1.0f) {
        return -1.0;
    }
    return quotient;
}

}  // namespace

void kivPlanarTexCoords(KivModel* model) {
    KIV_REQUIRE(model);
    KIV_REQUIRE(model->vertices);

    replaceTexcoords(model, model->vertexcount, "kivPlanarTexCoords");

    float dimensions[3];
    kivBoundingSize(model, dimensions);
    float scale = 2.0f / kivMagnitude(kivLarger(kivLarger(dimensions[0], dimensions[1]), dimensions[2]));
    // A model of no extent would get an infinite factor and NaN coordinates;
    // like the fit, it keeps the factor 1.
    if (!std::isfinite(scale)) {
        scale = 1.0f;
    }

    const float* vertices = model->vertices;
    float* texcoords = model->texcoords;
    for (unsigned int k = 1; k <= model->vertexcount; ++k) {
        const float a = scale * vertices[3 * static_cast<size_t>(k)];
        const float b = scale * vertices[3 * static_cast<size_t>(k) + 2];
        texcoords[2 * static_cast<size_t>(k)] = (a + 1.0f) / 2.0f;
        texcoords[2 * static_cast<size_t>(k) + 1] = (b + 1.0f) / 2.0f;
    }

    for (KivGroup* group = model->groups; group; group = group->next) {
        for (unsigned int i = 0; i < group->trianglecount; ++i) {
            KivTriangle& triangle = model->triangles[group->triangles[i]];
            for (int c = 0; c < 3; ++c) {
                triangle.texcoordindices[c] = triangle.vertexindices[c];
            }
        }
    }
}

void kivSphereMapTexCoords(KivModel* model) {
    KIV_REQUIRE(model);
    KIV_REQUIRE(model->normals);

    replaceTexcoords(model, model->normalcount, "kivSphereMapTexCoords");

    // Written to this precision on purpose: the results at the poles and on
    // the axes depend on these exact values.
    const float halfPiFloat = 1.5707964f;       // bits 0x3FC90FDB
    const float halfPiBelowFloat = 1.5707961f;  // bits 0x3FC90FD9
    const double halfPi = 1.570796325;
    const double pi = 3.14159265;

    const float* normals = model->normals;
    float* texcoords = model->texcoords;
    for (unsigned int k = 1; k <= model->normalcount; ++k) {
        const float x = normals[3 * static_cast<size_t>(k)];
        const float y = normals[3 * static_cast<size_t>(k) + 1];
        const float z = normals[3 * static_cast<size_t>(k) + 2];

        const float r = static_cast<float>(std::sqrt(static_cast<double>(y * y + z * z)));
        const float rho = static_cast<float>(std::sqrt(static_cast<double>(r * r + x * x)));

        float theta = 0.0f;
        float phi = 0.0f;
        if (r != 0.0f) {
            phi = x == 0.0f ? halfPiFloat : static_cast<float>(std::acos(unitQuotient(x / rho)));
            theta = y == 0.0f ? halfPiBelowFloat : static_cast<float>(std::asin(unitQuotient(y / r)) + halfPi);
        }

        texcoords[2 * static_cast<size_t>(k)] = static_cast<float>(theta / pi);
        texcoords[2 * static_cast<size_t>(k) + 1] = static_cast<float>(phi / pi);
    }

    for (KivGroup* group = model->groups; group; group = group->next) {
        for (unsigned int i = 0; i < group->trianglecount; ++i) {
            KivTriangle& triangle = model->triangles[group->triangles[i]];
            for (int c = 0; c < 3; ++c) {
                triangle.texcoordindices[c] = triangle.normalindices[c];
            }
        }
    }
}
