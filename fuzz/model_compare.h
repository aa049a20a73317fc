// Two models compared record by record: every count, every array to the
// byte, the groups in list order (name, material, counts, every slot of the
// triangle list), the materials, the names. Shared by the chunked reader's
// fuzz target and its differential tests.
#ifndef TARNOWEL_MODEL_COMPARE_H
#define TARNOWEL_MODEL_COMPARE_H

#include <cstring>
#include <string>

#include "kiv/kiv.h"

namespace modelcompare {

// The quotes keep a null pointer apart from a string that spells null: the first gives null, the
// second "null" with its quotes. Two strings therefore compare equal here exactly when both are
// null or both hold the same characters.
inline std::string text(const char* s) { return s ? "\"" + std::string(s) + "\"" : "null"; }

// Two nulls match whatever `bytes` says, while a null against a block is a difference even for 0
// bytes.
inline bool sameBlock(const void* a, const void* b, size_t bytes) {
    return (!a && !b) || (a && b && std::memcmp(a, b, bytes) == 0);
}

// Compares count + 1 records, because slot 0 lies in front of the 1-based ones: a count of 2 with
// width 3 covers 9 floats. The bytes are compared, not the values, so 0.0 and -0.0 differ, two
// NaNs with the same bits match, and slot 0 must hold the same bytes in both models.
inline std::string floatsDifference(const char* what, const float* a, const float* b, unsigned int count, int width) {
    if (!a != !b) return std::string(what) + ": one array is null";
    // With both arrays null the loop ends at once. `k` is a size_t, so neither `k <= count` nor
    // `width * k` wraps at the top of the unsigned int range.
    for (size_t k = 0; a && k <= count; ++k)
        if (std::memcmp(a + width * k, b + width * k, width * sizeof(float)) != 0)
            return std::string(what) + " " + std::to_string(k) + " differs";
    return "";
}

}  // namespace modelcompare

// Empty when the models are the same to the byte, else the first difference.
inline std::string modelDifference(const KivModel* a, const KivModel* b) {
    using namespace modelcompare;
    if (text(a->sourcepath) != text(b->sourcepath))
        return "sourcepath " + text(a->sourcepath) + " " + text(b->sourcepath);
    if (text(a->libraryname) != text(b->libraryname))
        return "libraryname " + text(a->libraryname) + " " + text(b->libraryname);
    const unsigned int countsa[] = {a->vertexcount,   a->normalcount,   a->texcoordcount, a->facetnormcount,
                                    a->trianglecount, a->materialcount, a->groupcount};
    const unsigned int countsb[] = {b->vertexcount,   b->normalcount,   b->texcoordcount, b->facetnormcount,
                                    b->trianglecount, b->materialcount, b->groupcount};
    const char* names[] = {"vertexcount",   "normalcount",   "texcoordcount", "facetnormcount",
                           "trianglecount", "materialcount", "groupcount"};
    // The counts must agree before any array is read, since the loops further down walk both
    // models by the counts of `a` alone. The two count lists and `names` share one order.
    for (int i = 0; i < 7; ++i)
        if (countsa[i] != countsb[i])
            return std::string(names[i]) + " " + std::to_string(countsa[i]) + " " + std::to_string(countsb[i]);
    std::string difference = floatsDifference("vertex", a->vertices, b->vertices, a->vertexcount, 3);
    if (difference.empty()) difference = floatsDifference("normal", a->normals, b->normals, a->normalcount, 3);
    if (difference.empty()) difference = floatsDifference("texcoord", a->texcoords, b->texcoords, a->texcoordcount, 2);
    if (difference.empty())
        difference = floatsDifference("facet normal", a->facetnorms, b->facetnorms, a->facetnormcount, 3);
    if (!difference.empty()) return difference;
    for (unsigned int t = 0; t < a->trianglecount; ++t)
        if (std::memcmp(&a->triangles[t], &b->triangles[t], sizeof(KivTriangle)) != 0)
            return "triangle " + std::to_string(t) + " differs";
    if (!a->materials != !b->materials) return "materials: one table is null";
    for (unsigned int m = 0; a->materials && m < a->materialcount; ++m) {
        const KivMaterial& x = a->materials[m];
        const KivMaterial& y = b->materials[m];
        // Field by field, because a memcmp of the whole record would compare the addresses of the
        // names, which differ between two separately read models.
        if (text(x.name) != text(y.name) || std::memcmp(x.diffuse, y.diffuse, sizeof x.diffuse) != 0 ||
            std::memcmp(x.ambient, y.ambient, sizeof x.ambient) != 0 ||
            std::memcmp(x.specular, y.specular, sizeof x.specular) != 0 ||
            std::memcmp(&x.shininess, &y.shininess, sizeof x.shininess) != 0)
            return "material " + std::to_string(m) + " differs";
    }
    const KivGroup *g = a->groups, *h = b->groups;
    // A list that ends early returns inside the body, so the step to `next` only runs when both
    // pointers are set.
    for (unsigned int i = 0; g || h; ++i, g = g->next, h = h->next) {
        const std::string which = "group " + std::to_string(i) + " ";
        if (!g || !h) return which + "missing";
        if (std::strcmp(g->name, h->name) != 0) return which + "name " + text(g->name) + " " + text(h->name);
        if (g->material != h->material || g->trianglecount != h->trianglecount ||
            g->trianglecapacity != h->trianglecapacity)
            return which + text(g->name) + " material, count or capacity differs";
        // Covers the whole capacity, not just the used entries: with 3 triangles in a capacity of
        // 4, the fourth slot must match too. The capacities were found equal just above, so one
        // length serves both blocks.
        if (!sameBlock(g->triangles, h->triangles, g->trianglecapacity * sizeof(unsigned int)))
            return which + text(g->name) + " triangle list differs";
    }
    if (std::memcmp(a->placement, b->placement, sizeof a->placement) != 0) return "placement differs";
    return "";
}

#endif
