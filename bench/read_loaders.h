// The reads the benchmark suite times, each one call over one file. The
// suite's children (bench_suite.cpp) and the plain drivers (plain_read.cpp)
// run these same functions, so a figure of the suite can be checked against a
// process that does nothing but the read.
//
// Each loader is compiled only where its library is: BENCH_HAVE_KIV,
// BENCH_HAVE_TINYOBJLOADER, BENCH_HAVE_ASSIMP, BENCH_HAVE_FAST_OBJ (a
// single header: each program that includes this file is one translation
// unit, and takes fast_obj's implementation from here).
#ifndef BENCH_READ_LOADERS_H
#define BENCH_READ_LOADERS_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef BENCH_HAVE_KIV
#include "kiv/kiv.h"
#endif
#ifdef BENCH_HAVE_TINYOBJLOADER
#include <tiny_obj_loader.h>
#endif
#ifdef BENCH_HAVE_FAST_OBJ
#define FAST_OBJ_IMPLEMENTATION
#include <fast_obj.h>
#endif
#ifdef BENCH_HAVE_ASSIMP
#include <assimp/cimport.h>
#include <assimp/scene.h>
#endif

namespace bench {

// What one read gives: its time, the triangles the loader saw (-1 for the
// raw read) and, for kiv, the bytes of the model's arrays and strings.
struct LoadResult {
    bool ok = true;
    double seconds = 0;
    double triangles = -1;
    double modelbytes = -1;
    char note[160] = "";
};

inline double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Touches `bytes` of fresh memory, in 2 MiB pages where the kernel gives
// them, and releases it again. Run just before a measurement, it hands the
// measured process memory that was in use a moment ago. On a virtual machine
// whose host takes free guest memory back (free page reporting), the first
// touch of memory that has lain free for a few seconds costs a fault on the
// host as well: several times the cost of clearing it, and most for 2 MiB
// pages. Without this a process's time would depend on how long before it
// the memory it gets was last used, that is on which process ran before it
// and for how long.
// Returns the seconds the touching took.
inline double primeMemory(size_t bytes) {
    if (bytes == 0) return 0;
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return -1;
#ifdef MADV_HUGEPAGE
    madvise(block, bytes, MADV_HUGEPAGE);
#endif
    double start = now();
    volatile char* bytesat = static_cast<char*>(block);
    for (size_t at = 0; at < bytes; at += 4096) bytesat[at] = 1;
    double seconds = now() - start;
    munmap(block, bytes);
    return seconds;
}

// What any loader pays to get the bytes: open the file, allocate its size,
// read it.
inline LoadResult loadRaw(const char* path) {
    LoadResult r;
    double start = now();
    int fd = open(path, O_RDONLY);
    struct stat s;
    if (fd < 0 || fstat(fd, &s) != 0) {
        r.ok = false;
        std::snprintf(r.note, sizeof r.note, "can't open");
        if (fd >= 0) close(fd);
        return r;
    }
    size_t size = size_t(s.st_size), got = 0;
    char* bytes = static_cast<char*>(std::malloc(size + 1));
    while (got < size) {
        ssize_t n = read(fd, bytes + got, size - got);
        if (n <= 0) break;
        got += size_t(n);
    }
    close(fd);
    r.seconds = now() - start;
    if (got != size) {
        r.ok = false;
        std::snprintf(r.note, sizeof r.note, "short read");
    }
    std::free(bytes);
    return r;
}

#ifdef BENCH_HAVE_KIV
// The bytes a model's arrays and strings take, as the reader allocates them.
inline double modelBytes(const KivModel* m) {
    double bytes = sizeof(KivModel);
    if (m->sourcepath) bytes += double(std::strlen(m->sourcepath) + 1);
    if (m->libraryname) bytes += double(std::strlen(m->libraryname) + 1);
    if (m->vertices) bytes += 3.0 * sizeof(float) * (m->vertexcount + 1.0);
    if (m->normals) bytes += 3.0 * sizeof(float) * (m->normalcount + 1.0);
    if (m->texcoords) bytes += 2.0 * sizeof(float) * (m->texcoordcount + 1.0);
    if (m->facetnorms) bytes += 3.0 * sizeof(float) * (m->facetnormcount + 1.0);
    bytes += double(sizeof(KivTriangle)) * m->trianglecount;
    for (unsigned i = 0; m->materials && i < m->materialcount; ++i)
        bytes += double(sizeof(KivMaterial) + (m->materials[i].name ? std::strlen(m->materials[i].name) + 1 : 0));
    for (const KivGroup* g = m->groups; g; g = g->next)
        bytes += double(sizeof(KivGroup) + std::strlen(g->name) + 1) +
                 double(sizeof(unsigned)) *
                     double(g->trianglecount > g->trianglecapacity ? g->trianglecount : g->trianglecapacity);
    return bytes;
}

inline LoadResult loadKiv(const char* path) {
    LoadResult r;
    double start = now();
    KivModel* model = kivReadOBJ(path);
    r.seconds = now() - start;
    r.triangles = model->trianglecount;
    r.modelbytes = modelBytes(model);
    kivDeleteModel(model);
    return r;
}

// The reader's core alone, over the text already in memory: kivReadOBJ less
// the file's read.
inline LoadResult loadKivParse(const char* path) {
    LoadResult r;
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        r.ok = false;
        std::snprintf(r.note, sizeof r.note, "can't open");
        return r;
    }
    std::fseek(file, 0, SEEK_END);
    size_t size = size_t(std::ftell(file));
    std::rewind(file);
    char* text = static_cast<char*>(std::malloc(size + 1));
    size_t got = std::fread(text, 1, size, file);
    std::fclose(file);
    text[got] = '\0';
    KivError error;
    std::memset(&error, 0, sizeof error);
    double start = now();
    KivModel* model = kivParseOBJ(text, got, path, &error);
    r.seconds = now() - start;
    std::free(text);
    if (!model) {
        r.ok = false;
        std::snprintf(r.note, sizeof r.note, "%.150s", error.message);
        return r;
    }
    r.triangles = model->trianglecount;
    kivDeleteModel(model);
    return r;
}
#endif

#ifdef BENCH_HAVE_TINYOBJLOADER
// With triangulation on: for the suite's convex faces the same fans as kiv.
inline LoadResult loadTinyobj(const char* path) {
    LoadResult r;
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    std::string dir = directoryOf(path);
    double start = now();
    bool done = tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path, dir.c_str(), true);
    r.seconds = now() - start;
    double triangles = 0;
    for (const tinyobj::shape_t& shape : shapes) triangles += double(shape.mesh.num_face_vertices.size());
    r.triangles = triangles;
    if (!done) {
        r.ok = false;
        std::snprintf(r.note, sizeof r.note, "%.150s", err.c_str());
    }
    return r;
}
#endif

#ifdef BENCH_HAVE_FAST_OBJ
// fast_obj keeps faces as polygons: count their fans.
inline LoadResult loadFastObj(const char* path) {
    LoadResult r;
    double start = now();
    fastObjMesh* mesh = fast_obj_read(path);
    r.seconds = now() - start;
    if (!mesh) {
        r.ok = false;
        std::snprintf(r.note, sizeof r.note, "fast_obj_read failed");
        return r;
    }
    double triangles = 0;
    for (unsigned f = 0; f < mesh->face_count; ++f) {
        unsigned n = mesh->face_vertices[f];
        triangles += n < 3 ? 0 : n - 2;
    }
    r.triangles = triangles;
    fast_obj_destroy(mesh);
    return r;
}
#endif

#ifdef BENCH_HAVE_ASSIMP
inline LoadResult loadAssimp(const char* path) {
    LoadResult r;
    double start = now();
    const aiScene* scene = aiImportFile(path, 0);
    r.seconds = now() - start;
    if (!scene) {
        r.ok = false;
        std::snprintf(r.note, sizeof r.note, "%.150s", aiGetErrorString());
        return r;
    }
    // Without post-processing faces stay polygons: count their fans.
    double triangles = 0;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i)
        for (unsigned f = 0; f < scene->mMeshes[i]->mNumFaces; ++f) {
            unsigned n = scene->mMeshes[i]->mFaces[f].mNumIndices;
            triangles += n < 3 ? 1 : n - 2;
        }
    r.triangles = triangles;
    aiReleaseImport(scene);
    return r;
}
#endif

}  // namespace bench

#endif
