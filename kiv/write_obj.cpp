// The OBJ writer and the MTL writer beside it. Output goes through a large
// buffer of the writer's own and numbers are formatted by hand (with the
// exact bytes of printf's "%f" and "%d"), so a model of millions of
// triangles costs one stdio call per megabyte, not one per number.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "allocate.h"
#include "check.h"
#include "error.h"
#include "format_number.h"
#include "kiv/kiv.h"
#include "mode_rules.h"
#include "paths.h"

namespace {

using kiv::internal::exitWith;
using kiv::internal::setError;

const char authorLines[] =
    "#  Author: the Tarnowel developers\n"
    "#  E-mail: none; reach us through the Tarnowel issue tracker\n"
    "#  Web: the Tarnowel repository, directory kiv/\n";

constexpr size_t bufferSize = 1 << 20;

struct Output {
    FILE* file;
    char* buffer;
    size_t used;
    int writeerror;  // errno of the first write that failed (a full disk), 0 while all went out
};

void write(Output& out, const char* bytes, size_t length) {
    if (std::fwrite(bytes, 1, length, out.file) != length && out.writeerror == 0) out.writeerror = errno ? errno : EIO;
}

void flush(Output& out) {
    if (out.used != 0) write(out, out.buffer, out.used);
    out.used = 0;
}

void reserve(Output& out, size_t room) {
    if (out.used + room > bufferSize) flush(out);
}

void putText(Output& out, const char* text, size_t length) {
    if (length > bufferSize) {
        flush(out);
        write(out, text, length);
        return;
    }
    reserve(out, length);
    std::memcpy(out.buffer + out.used, text, length);
    out.used += length;
}

void putText(Output& out, const char* text) { putText(out, text, std::strlen(text)); }

void putChar(Output& out, char c) {
    reserve(out, 1);
    out.buffer[out.used++] = c;
}

void putIndex(Output& out, unsigned int value) {
    reserve(out, kivNumberRoom);
    out.used += kivFormatIndex(value, out.buffer + out.used);
}

// Room for one whole line of numbers: a keyword, up to 3 floats or 9
// indices with their separators, and the line end.
constexpr size_t lineRoom = 8 + 9 * (kivNumberRoom + 2);

// keyword followed by count " %f" values and a line end.
void putFloats(Output& out, const char* keyword, size_t keywordLength, const float* values, int count) {
    reserve(out, lineRoom);
    char* line = out.buffer + out.used;
    std::memcpy(line, keyword, keywordLength);
    char* end = line + keywordLength;
    for (int i = 0; i < count; ++i) {
        *end++ = ' ';
        end += kivFormatFloat(values[i], end);
    }
    *end++ = '\n';
    out.used += static_cast<size_t>(end - line);
}

enum OpenResult {
    OUTPUT_OPEN,
    OUTPUT_UNOPENED,  // the file cannot be written; the caller names it
    OUTPUT_NO_ROOM,   // no buffer: `error` says so for `function`
};

// The buffer first, so that a writer that cannot go on leaves no file behind.
OpenResult openOutput(Output& out, const char* path, const char* function, KivError* error) {
    out.buffer =
        static_cast<char*>(kiv::internal::allocateArray(bufferSize, 1, 0, function, "the output buffer", error));
    if (!out.buffer) return OUTPUT_NO_ROOM;
    out.file = std::fopen(path, "w");
    if (!out.file) {
        std::free(out.buffer);
        return OUTPUT_UNOPENED;
    }
    out.used = 0;
    out.writeerror = 0;
    return OUTPUT_OPEN;
}

// Writes what is left and closes the file; false, with `error` naming `path`
// for `function`, when any of the file's bytes did not reach it.
bool closeOutput(Output& out, const char* function, const char* path, KivError* error) {
    flush(out);
    errno = 0;
    if (std::fflush(out.file) != 0 && out.writeerror == 0) out.writeerror = errno ? errno : EIO;
    errno = 0;
    if (std::fclose(out.file) != 0 && out.writeerror == 0) out.writeerror = errno ? errno : EIO;
    std::free(out.buffer);
    if (out.writeerror == 0) return true;
    setError(error, false, 0, "%s() failed: can't write file \"%s\": %s.\n", function, path,
             std::strerror(out.writeerror));
    return false;
}

// A library name taken from an input file must not place the library
// outside the directory of the OBJ file: no absolute path, no ".." step.
bool staysInDirectory(const char* name) {
    if (name[0] == '/') return false;
    const char* part = name;
    while (true) {
        const char* end = std::strchr(part, '/');
        size_t length = end ? static_cast<size_t>(end - part) : std::strlen(part);
        if (length == 2 && part[0] == '.' && part[1] == '.') return false;
        if (!end) return true;
        part = end + 1;
    }
}

// One face line in the form with or without each family's part. `normals`
// holds the three corners' normal indices.
template <bool texture, bool normal>
inline void putFaceAs(Output& out, const KivTriangle& triangle, const unsigned int* normals) {
    reserve(out, lineRoom);
    char* line = out.buffer + out.used;
    char* end = line;
    *end++ = 'f';
    for (int k = 0; k < 3; ++k) {
        *end++ = ' ';
        end += kivFormatIndex(triangle.vertexindices[k], end);
        if (texture || normal) *end++ = '/';
        if (texture) end += kivFormatIndex(triangle.texcoordindices[k], end);
        if (normal) {
            *end++ = '/';
            end += kivFormatIndex(normals[k], end);
        }
    }
    *end++ = '\n';
    out.used += static_cast<size_t>(end - line);
}

// A family's part goes out only when the mode writes the family and the
// triangle names one of it at all three corners (0 names none, where its
// face did not carry the family); otherwise the line goes without that
// part, in one of the forms the reader takes: v, v/t, v//n or v/t/n. With
// flat normals the triangle's facetindex stands in for every corner's normal.
void putFace(Output& out, const KivTriangle& triangle, unsigned int mode) {
    const unsigned int* t = triangle.texcoordindices;
    const unsigned int* n = triangle.normalindices;
    const unsigned int facet[3] = {triangle.facetindex, triangle.facetindex, triangle.facetindex};
    const bool texture = (mode & KIV_TEXTURE) && t[0] && t[1] && t[2];
    const bool smooth = (mode & KIV_SMOOTH) && n[0] && n[1] && n[2];
    const bool flat = (mode & KIV_FLAT) && triangle.facetindex;
    const unsigned int* normals = smooth ? n : facet;
    if (smooth || flat) {
        if (texture)
            putFaceAs<true, true>(out, triangle, normals);
        else
            putFaceAs<false, true>(out, triangle, normals);
    } else if (texture) {
        putFaceAs<true, false>(out, triangle, normals);
    } else {
        putFaceAs<false, false>(out, triangle, normals);
    }
}

void putCountLine(Output& out, unsigned int count, const char* what) {
    putText(out, "# ");
    putIndex(out, count);
    putText(out, what);
}

// The name of the group's material; an index past the table (a model built
// by hand) falls back to material 0, "default", as an unknown name does.
const char* materialName(const KivModel* model, unsigned int material) {
    if (material >= model->materialcount) material = 0;
    return model->materials[material].name;
}

}  // namespace

bool kivWriteMTLChecked(const KivModel* model, const char* filename, const char* libraryname, KivError* error) {
    KIV_REQUIRE(model);
    if (!staysInDirectory(libraryname)) {
        setError(error, false, 0,
                 "kivWriteMTL() failed: refusing material library \"%s\" outside the directory of \"%s\".\n",
                 libraryname, filename);
        return false;
    }

    char* path = kiv::internal::pathBeside(filename, libraryname, "kivWriteMTL", error);
    if (!path) return false;
    Output out;
    OpenResult opened = openOutput(out, path, "kivWriteMTL", error);
    if (opened == OUTPUT_UNOPENED) setError(error, false, 0, "kivWriteMTL() failed: can't open file \"%s\".\n", path);
    if (opened != OUTPUT_OPEN) {
        std::free(path);
        return false;
    }

    putText(out, "#  \n#  Wavefront MTL generated by KIV library\n#  \n#  KIV library\n");
    putText(out, authorLines);
    putText(out, "#  \n\n");

    for (unsigned int m = 0; m < model->materialcount; ++m) {
        const KivMaterial& material = model->materials[m];
        putText(out, "newmtl ");
        putText(out, material.name);
        putChar(out, '\n');
        putFloats(out, "Ka", 2, material.ambient, 3);
        putFloats(out, "Kd", 2, material.diffuse, 3);
        putFloats(out, "Ks", 2, material.specular, 3);
        // Back from OpenGL's 0..128 to the file's 0..1000, in double: the
        // result is not a float, so printf formats it.
        char line[512];
        int length =
            std::snprintf(line, sizeof line, "Ns %f\n\n", static_cast<double>(material.shininess) / 128.0 * 1000.0);
        putText(out, line, static_cast<size_t>(length));
    }
    bool written = closeOutput(out, "kivWriteMTL", path, error);
    std::free(path);
    return written;
}

void kivWriteMTL(const KivModel* model, const char* filename, const char* libraryname) {
    KivError error;
    if (!kivWriteMTLChecked(model, filename, libraryname, &error)) exitWith(error);
}

bool kivWriteOBJChecked(const KivModel* model, const char* filename, unsigned int mode, KivError* error) {
    KIV_REQUIRE(model);
    mode = kiv::internal::adjustMode(model, mode, kiv::internal::MODE_FOR_WRITING);

    Output out;
    OpenResult opened = openOutput(out, filename, "kivWriteOBJ", error);
    if (opened == OUTPUT_UNOPENED)
        setError(error, false, 0, "kivWriteOBJ() failed: can't open file \"%s\" to write.\n", filename);
    if (opened != OUTPUT_OPEN) return false;

    putText(out, "#  \n#  Wavefront OBJ generated by KIV library\n#  \n#  KIV library\n");
    putText(out, authorLines);
    putText(out, "#  \n");

    if ((mode & KIV_MATERIAL) && model->libraryname) {
        putText(out, "\nmtllib ");
        putText(out, model->libraryname);
        putText(out, "\n\n");
        // Should the library fail, the OBJ file keeps what stands before it.
        flush(out);
        if (!kivWriteMTLChecked(model, filename, model->libraryname, error)) {
            KivError ignored;
            closeOutput(out, "kivWriteOBJ", filename, &ignored);
            return false;
        }
    }

    putChar(out, '\n');
    putCountLine(out, model->vertexcount, " vertices\n");
    for (unsigned int k = 1; k <= model->vertexcount; ++k)
        putFloats(out, "v", 1, &model->vertices[3 * static_cast<size_t>(k)], 3);

    if (mode & (KIV_SMOOTH | KIV_FLAT)) {
        bool smooth = (mode & KIV_SMOOTH) != 0;
        unsigned int count = smooth ? model->normalcount : model->facetnormcount;
        const float* normals = smooth ? model->normals : model->facetnorms;
        putChar(out, '\n');
        putCountLine(out, count, " normals\n");
        for (unsigned int k = 1; k <= count; ++k) putFloats(out, "vn", 2, &normals[3 * static_cast<size_t>(k)], 3);
    }

    if (mode & KIV_TEXTURE) {
        putChar(out, '\n');
        putCountLine(out, model->texcoordcount, " texcoords\n");
        for (unsigned int k = 1; k <= model->texcoordcount; ++k)
            putFloats(out, "vt", 2, &model->texcoords[2 * static_cast<size_t>(k)], 2);
    }

    putChar(out, '\n');
    putCountLine(out, model->groupcount, " groups\n");
    putCountLine(out, model->trianglecount, " faces (triangles)\n");
    putChar(out, '\n');

    for (const KivGroup* group = model->groups; group; group = group->next) {
        putText(out, "g ");
        putText(out, group->name);
        putChar(out, '\n');
        if (mode & KIV_MATERIAL) {
            putText(out, "usemtl ");
            putText(out, materialName(model, group->material));
            putChar(out, '\n');
        }
        for (unsigned int i = 0; i < group->trianglecount; ++i) {
            unsigned int t = group->triangles[i];
            if (t < model->trianglecount) putFace(out, model->triangles[t], mode);
        }
        putChar(out, '\n');
    }

    return closeOutput(out, "kivWriteOBJ", filename, error);
}

void kivWriteOBJ(const KivModel* model, const char* filename, unsigned int mode) {
    KIV_REQUIRE(model);
    KivError error;
    if (!kivWriteOBJChecked(model, filename, mode, &error)) exitWith(error);
}
