// Fuzz target for the OBJ reader's core: the input is the text of an OBJ
// file. It is parsed as if it stood in a scratch directory that also holds
// the material libraries a.mtl and b.mtl, so mtllib lines resolve and
// usemtl lines find materials. Every model that comes back must keep its
// indices inside its arrays, also after the operations that rebuild them
// (normals, texture coordinates, welding); a failure must come with a message.
// The same text read by the two passes alone, whose filling pass has no
// notes from the counting pass and so reads every face the exact way, must
// give the same model or the same failure.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "fuzz/model_bounds.h"
#include "fuzz/scratch_libraries.h"
#include "kiv/kiv.h"
#include "kiv/obj_pipeline.h"

namespace {

std::string sourcepath;

void requireInBounds(const KivModel* model, const char* when) {
    char fault[256];
    if (modelBoundsFault(model, fault, sizeof fault)[0] != '\0') {
        std::fprintf(stderr, "model out of bounds %s: %s\n", when, fault);
        std::abort();
    }
}

// The two passes run the way kivParseOBJ runs them, but without the
// counting pass's notes; null with `error` filled on a failure.
KivModel* readWithoutNotes(const char* text, size_t size, KivError* error) {
    KivModel* model = static_cast<KivModel*>(std::calloc(1, sizeof(KivModel)));
    model->sourcepath = static_cast<char*>(std::malloc(sourcepath.size() + 1));
    std::memcpy(model->sourcepath, sourcepath.c_str(), sourcepath.size() + 1);
    if (!kivFirstPass(model, text, size, error)) {
        kivDeleteModel(model);
        return nullptr;
    }
    if (!kiv::internal::allocateArrays(model, error) || !kivSecondPass(model, text, size, error)) {
        kivDeleteModel(model);
        return nullptr;
    }
    return model;
}

bool sameBytes(const void* a, const void* b, size_t size) {
    return size == 0 || (a && b && std::memcmp(a, b, size) == 0) || (!a && !b);
}

// Aborts unless the two models hold the same elements, triangles and groups.
void requireSame(const KivModel* a, const KivModel* b) {
    bool same =
        a->vertexcount == b->vertexcount && a->normalcount == b->normalcount && a->texcoordcount == b->texcoordcount &&
        a->trianglecount == b->trianglecount && a->groupcount == b->groupcount &&
        sameBytes(a->vertices, b->vertices, 3 * (size_t{a->vertexcount} + 1) * sizeof(float)) &&
        sameBytes(a->normals, b->normals, a->normals ? 3 * (size_t{a->normalcount} + 1) * sizeof(float) : 0) &&
        sameBytes(a->texcoords, b->texcoords, a->texcoords ? 2 * (size_t{a->texcoordcount} + 1) * sizeof(float) : 0) &&
        sameBytes(a->triangles, b->triangles, a->trianglecount * sizeof(KivTriangle));
    for (const KivGroup *g = a->groups, *h = b->groups; same && g && h; g = g->next, h = h->next)
        same = std::strcmp(g->name, h->name) == 0 && g->material == h->material &&
               g->trianglecount == h->trianglecount &&
               sameBytes(g->triangles, h->triangles, g->trianglecount * sizeof(unsigned int));
    if (!same) {
        std::fprintf(stderr, "the noted faces and the exact reading give different models\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sourcepath = makeScratchWithLibraries("/tmp/kiv-fuzz-obj-XXXXXX");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KivError error;
    std::memset(&error, 0, sizeof error);
    const char* text = reinterpret_cast<const char*>(data);
    KivModel* model = kivParseOBJ(text, size, sourcepath.c_str(), &error);
    KivError exacterror;
    std::memset(&exacterror, 0, sizeof exacterror);
    KivModel* exact = readWithoutNotes(text, size, &exacterror);
    if (!model != !exact || (!model && std::strcmp(error.message, exacterror.message) != 0)) {
        std::fprintf(stderr, "the noted faces and the exact reading disagree: \"%s\" and \"%s\"\n", error.message,
                     exacterror.message);
        std::abort();
    }
    if (!model) {
        if (error.message[0] == '\0') {
            std::fprintf(stderr, "kivParseOBJ returned null without a message\n");
            std::abort();
        }
        return 0;
    }
    requireSame(model, exact);
    kivDeleteModel(exact);
    requireInBounds(model, "as read");
    // Then what the application does with every model it reads, and the
    // operations that rebuild arrays and renumber indices.
    kivFitToUnitCube(model);
    kivFacetNormals(model);
    if (model->facetnorms) kivVertexNormals(model, 90);
    requireInBounds(model, "after normals");
    if (model->normals) kivSphereMapTexCoords(model);
    kivPlanarTexCoords(model);
    kivWeldVertices(model, 0.001f);
    requireInBounds(model, "after welding");
    kivDeleteModel(model);
    return 0;
}
