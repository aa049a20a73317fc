// Fuzz target for the OBJ reader's core: the input is the text of an OBJ
// file. It is parsed as if it stood in a scratch directory that also holds
// the material libraries a.mtl and b.mtl, so mtllib lines resolve and
// usemtl lines find materials. Every model that comes back must keep its
// indices inside its arrays, also after the operations that rebuild them
// (normals, texture coordinates, welding); a failure must come with a message.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "fuzz/model_bounds.h"
#include "kiv/kiv.h"

namespace {

std::string sourcepath;

void writeText(const std::string& path, const char* text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        std::abort();
    }
    std::fputs(text, file);
    std::fclose(file);
}

void removeScratch() {
    std::string directory = sourcepath.substr(0, sourcepath.rfind('/'));
    unlink((directory + "/a.mtl").c_str());
    unlink((directory + "/b.mtl").c_str());
    rmdir(directory.c_str());
}

void requireInBounds(const KivModel* model, const char* when) {
    char fault[256];
    if (modelBoundsFault(model, fault, sizeof fault)[0] != '\0') {
        std::fprintf(stderr, "model out of bounds %s: %s\n", when, fault);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/kiv-fuzz-obj-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        std::abort();
    }
    std::string directory = pattern;
    writeText(directory + "/a.mtl",
              "# two materials\nnewmtl red\nKa 0.1 0 0\nKd 1 0 0\nKs 0.5 0.5 0.5\nNs 250\n"
              "newmtl blue\nKd 0 0 1\nillum 2\n");
    writeText(directory + "/b.mtl", "Kd 0.5 0.5 0.5\nnewmtl green\nKd 0 1 0\nNs 1000\n");
    sourcepath = directory + "/fuzz.obj";
    std::atexit(removeScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KivError error;
    std::memset(&error, 0, sizeof error);
    KivModel* model = kivParseOBJ(reinterpret_cast<const char*>(data), size, sourcepath.c_str(), &error);
    if (!model) {
        if (error.message[0] == '\0') {
            std::fprintf(stderr, "kivParseOBJ returned null without a message\n");
            std::abort();
        }
        return 0;
    }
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
