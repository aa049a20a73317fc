// The invariant every model handed out by the readers keeps, whatever the
// input: each index a triangle or group holds lies inside its array, and each
// array is allocated to the size its count says. Shared by the fuzz targets
// and the hostile-input tests.
#ifndef TARNOWEL_MODEL_BOUNDS_H
#define TARNOWEL_MODEL_BOUNDS_H

#include <cstddef>
#include <cstdio>

#include "kiv/kiv.h"

namespace modelbounds {

// Reads one byte through a volatile pointer, so that an address sanitizer
// sees an array that is shorter than its count.
inline void touch(const void* at) {
    volatile unsigned char sink = *static_cast<const volatile unsigned char*>(at);
    (void)sink;
}

// An index of a slot that may be absent: 0, or 1..count when the array exists.
inline bool optionalIndexFits(unsigned int index, unsigned int count, const float* array) {
    return index == 0 || (array != nullptr && index <= count);
}

}  // namespace modelbounds

// Empty string when the model keeps the invariant, otherwise a description
// of the first breach, written into `out`.
inline const char* modelBoundsFault(const KivModel* model, char* out, size_t size) {
    using namespace modelbounds;
    out[0] = '\0';
    if (!model->sourcepath) {
        std::snprintf(out, size, "no sourcepath");
        return out;
    }
    if (!model->vertices) {
        std::snprintf(out, size, "no vertex array");
        return out;
    }
    touch(&model->vertices[3 * static_cast<size_t>(model->vertexcount) + 2]);
    // An operation that rebuilds an array for a count of 0 keeps its slot 0.
    if (model->normals == nullptr && model->normalcount != 0) {
        std::snprintf(out, size, "normals %p with normalcount %u", static_cast<void*>(model->normals),
                      model->normalcount);
        return out;
    }
    if (model->normals) touch(&model->normals[3 * static_cast<size_t>(model->normalcount) + 2]);
    if (model->texcoords == nullptr && model->texcoordcount != 0) {
        std::snprintf(out, size, "texcoords %p with texcoordcount %u", static_cast<void*>(model->texcoords),
                      model->texcoordcount);
        return out;
    }
    if (model->texcoords) touch(&model->texcoords[2 * static_cast<size_t>(model->texcoordcount) + 1]);
    if (model->trianglecount > 0 && !model->triangles) {
        std::snprintf(out, size, "%u triangles without an array", model->trianglecount);
        return out;
    }
    for (unsigned int t = 0; t < model->trianglecount; ++t) {
        const KivTriangle& triangle = model->triangles[t];
        for (int c = 0; c < 3; ++c) {
            unsigned int v = triangle.vertexindices[c];
            if (v < 1 || v > model->vertexcount) {
                std::snprintf(out, size, "triangle %u corner %d: vertex index %u outside 1..%u", t, c, v,
                              model->vertexcount);
                return out;
            }
            if (!optionalIndexFits(triangle.normalindices[c], model->normalcount, model->normals)) {
                std::snprintf(out, size, "triangle %u corner %d: normal index %u outside 0..%u", t, c,
                              triangle.normalindices[c], model->normalcount);
                return out;
            }
            if (!optionalIndexFits(triangle.texcoordindices[c], model->texcoordcount, model->texcoords)) {
                std::snprintf(out, size, "triangle %u corner %d: texcoord index %u outside 0..%u", t, c,
                              triangle.texcoordindices[c], model->texcoordcount);
                return out;
            }
        }
    }
    if (model->materialcount > 0) {
        if (!model->materials) {
            std::snprintf(out, size, "%u materials without an array", model->materialcount);
            return out;
        }
        for (unsigned int m = 0; m < model->materialcount; ++m) {
            if (!model->materials[m].name) {
                std::snprintf(out, size, "material %u has no name", m);
                return out;
            }
            touch(model->materials[m].name);
        }
    }
    unsigned int groups = 0;
    for (const KivGroup* group = model->groups; group; group = group->next) {
        if (++groups > model->groupcount) break;
        if (!group->name) {
            std::snprintf(out, size, "group %u has no name", groups);
            return out;
        }
        if (group->trianglecount > 0 && !group->triangles) {
            std::snprintf(out, size, "group \"%s\" lists %u triangles without an array", group->name,
                          group->trianglecount);
            return out;
        }
        if (group->trianglecount > 0) touch(&group->triangles[group->trianglecount - 1]);
        for (unsigned int k = 0; k < group->trianglecount; ++k) {
            if (group->triangles[k] >= model->trianglecount) {
                std::snprintf(out, size, "group \"%s\" entry %u: triangle %u not below %u", group->name, k,
                              group->triangles[k], model->trianglecount);
                return out;
            }
        }
        bool materialFits = model->materialcount == 0 ? group->material == 0 : group->material < model->materialcount;
        if (!materialFits) {
            std::snprintf(out, size, "group \"%s\": material %u not below %u", group->name, group->material,
                          model->materialcount);
            return out;
        }
    }
    if (groups != model->groupcount) {
        std::snprintf(out, size, "groupcount %u but the list holds %s%u", model->groupcount,
                      groups > model->groupcount ? "more than " : "", groups);
        return out;
    }
    return out;
}

#endif
