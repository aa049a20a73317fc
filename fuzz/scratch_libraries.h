// The scratch directory the OBJ fuzz targets parse their inputs in, as if
// the file stood there: it holds the material libraries a.mtl and b.mtl
// (the same two the hostile-input tests write), so that mtllib lines
// resolve and usemtl lines find materials, and it goes when the process
// ends.
#ifndef TARNOWEL_SCRATCH_LIBRARIES_H
#define TARNOWEL_SCRATCH_LIBRARIES_H

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace scratchlibraries {

inline std::string& directory() {
    static std::string path;
    return path;
}

inline void writeText(const std::string& path, const char* text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        std::abort();
    }
    std::fputs(text, file);
    std::fclose(file);
}

inline void removeScratch() {
    unlink((directory() + "/a.mtl").c_str());
    unlink((directory() + "/b.mtl").c_str());
    rmdir(directory().c_str());
}

}  // namespace scratchlibraries

// Makes the directory (mkdtemp `pattern`, ending in XXXXXX) and returns the
// path of the OBJ file in it, "fuzz.obj".
inline std::string makeScratchWithLibraries(const char* pattern) {
    using namespace scratchlibraries;
    std::string made = pattern;
    if (!mkdtemp(&made[0])) {
        std::perror("mkdtemp");
        std::abort();
    }
    directory() = made;
    writeText(made + "/a.mtl",
              "# two materials\nnewmtl red\nKa 0.1 0 0\nKd 1 0 0\nKs 0.5 0.5 0.5\nNs 250\n"
              "newmtl blue\nKd 0 0 1\nillum 2\n");
    writeText(made + "/b.mtl", "Kd 0.5 0.5 0.5\nnewmtl green\nKd 0 1 0\nNs 1000\n");
    std::atexit(removeScratch);
    return made + "/fuzz.obj";
}

#endif
