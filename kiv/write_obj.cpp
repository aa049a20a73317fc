// The OBJ writer and the MTL writer beside it. Output goes through a large
// buffer of the writer's own and numbers are formatted by hand (with the
// exact bytes of printf's "%f" and "%d"), so a model of millions of
// triangles costs one stdio call per megabyte, not one per number.
//
// The classic form is the library's original layout, byte for byte. The
// faithful form (KIV_EXACT) writes what the reader turns back into the same
// model: the shortest float texts, the groups in the order they were made,
// and neither the group nor the material the reader makes on its own.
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
#include "platform.h"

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

// keyword followed by count " %f" values (or, exact, each value's shortest
// text) and a line end.
template <bool exact>
void putFloats(Output& out, const char* keyword, size_t keywordLength, const float* values, int count) {
    reserve(out, lineRoom);
    char* line = out.buffer + out.used;
    std::memcpy(line, keyword, keywordLength);
    char* end = line + keywordLength;
    for (int i = 0; i < count; ++i) {
        *end++ = ' ';
        end += exact ? kivFormatFloatShortest(values[i], end) : kivFormatFloat(values[i], end);
    }
    *end++ = '\n';
    out.used += static_cast<size_t>(end - line);
}

// Elements 1 to count of a 1-based array of `width` floats, one line each.
template <bool exact>
void putElements(Output& out, const char* keyword, size_t keywordLength, const float* values, unsigned int count,
                 int width) {
    for (unsigned int k = 1; k <= count; ++k)
        putFloats<exact>(out, keyword, keywordLength, &values[static_cast<size_t>(width) * k], width);
}

void putElements(Output& out, bool exact, const char* keyword, const float* values, unsigned int count, int width) {
    size_t length = std::strlen(keyword);
    if (exact)
        putElements<true>(out, keyword, length, values, count, width);
    else
        putElements<false>(out, keyword, length, values, count, width);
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
    out.file = kiv::internal::openStream(path, "wb");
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

// Ka, Kd, Ks and Ns of one material and an empty line. Classic: "%f" and,
// for Ns, the shininess back from OpenGL's 0..128 to the file's 0..1000 in
// double (the result is not a float, so printf formats it). Exact: the
// shortest texts the reader turns back into the same floats.
void putMaterialProperties(Output& out, const KivMaterial& material, bool exact) {
    if (exact) {
        putFloats<true>(out, "Ka", 2, material.ambient, 3);
        putFloats<true>(out, "Kd", 2, material.diffuse, 3);
        putFloats<true>(out, "Ks", 2, material.specular, 3);
        reserve(out, kivNumberRoom + 8);
        char* line = out.buffer + out.used;
        std::memcpy(line, "Ns ", 3);
        size_t length = 3 + kivFormatShininess(material.shininess, line + 3);
        std::memcpy(line + length, "\n\n", 2);
        out.used += length + 2;
        return;
    }
    putFloats<false>(out, "Ka", 2, material.ambient, 3);
    putFloats<false>(out, "Kd", 2, material.diffuse, 3);
    putFloats<false>(out, "Ks", 2, material.specular, 3);
    char line[512];
    int length =
        std::snprintf(line, sizeof line, "Ns %f\n\n", static_cast<double>(material.shininess) / 128.0 * 1000.0);
    putText(out, line, static_cast<size_t>(length));
}

// The library, classic or exact. Material 0 is the reader's own "default",
// which every table it reads starts with: the exact form gives its
// properties before the first newmtl and no newmtl line of its own.
bool writeLibrary(const KivModel* model, const char* filename, const char* libraryname, bool exact, KivError* error) {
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
        if (!exact || m > 0) {
            putText(out, "newmtl ");
            putText(out, material.name);
            putChar(out, '\n');
        }
        putMaterialProperties(out, material, exact);
    }
    bool written = closeOutput(out, "kivWriteMTL", path, error);
    std::free(path);
    return written;
}

// The g line. The reader takes the whole rest of the line as the name, the
// blank after the keyword included: the classic form always adds that blank
// (so a read name, which begins with one, gains a second); the exact form
// adds it only to a name that neither is empty nor begins with a blank other
// than a line end.
void putGroupLine(Output& out, const char* name, bool exact) {
    const unsigned char first = static_cast<unsigned char>(name[0]);
    const bool blank = first == ' ' || first == '\t' || first == '\v' || first == '\f' || first == '\r';
    putText(out, exact && (first == '\0' || blank) ? "g" : "g ");
    putText(out, name);
    putChar(out, '\n');
}

void putUseMaterial(Output& out, const char* name) {
    putText(out, "usemtl ");
    putText(out, name);
    putChar(out, '\n');
}

void putGroupFaces(Output& out, const KivModel* model, const KivGroup* group, unsigned int mode) {
    for (unsigned int i = 0; i < group->trianglecount; ++i) {
        unsigned int t = group->triangles[i];
        if (t < model->trianglecount) putFace(out, model->triangles[t], mode);
    }
}

// The groups in list order: g line, usemtl line with KIV_MATERIAL, faces.
void putGroupsClassic(Output& out, const KivModel* model, unsigned int mode) {
    for (const KivGroup* group = model->groups; group; group = group->next) {
        putGroupLine(out, group->name, false);
        if (mode & KIV_MATERIAL) putUseMaterial(out, materialName(model, group->material));
        putGroupFaces(out, model, group, mode);
        putChar(out, '\n');
    }
}

// The groups in the order they were made, the list's reverse: the reader
// puts each new group at the head. Before the first g line the reader's own
// "default" is current, so the groups named "default" that were made first
// go out without a g line, each with its usemtl where its material differs
// from the one before (the first's from material 0), as the reader starts a
// new group of the current name for faces under another material; without
// KIV_MATERIAL their faces all join the reader's one "default", as the
// groups sharing any other name join one group. Every other group: its g
// line, its usemtl, its faces.
void putGroupsExact(Output& out, const KivModel* model, unsigned int mode, const KivGroup** order, size_t count) {
    const bool materials = (mode & KIV_MATERIAL) != 0;
    const char* current = materials ? materialName(model, 0) : nullptr;
    bool unnamed = true;  // no g line yet
    for (size_t k = 0; k < count; ++k) {
        const KivGroup* group = order[k];
        const char* material = materials ? materialName(model, group->material) : nullptr;
        const bool differs = materials && std::strcmp(material, current) != 0;
        const bool asdefault = unnamed && std::strcmp(group->name, "default") == 0;
        if (asdefault && !differs && group->trianglecount == 0) continue;
        if (!asdefault) {
            unnamed = false;
            putGroupLine(out, group->name, true);
        }
        if (materials && (!asdefault || differs)) putUseMaterial(out, material);
        current = material;
        putGroupFaces(out, model, group, mode);
        putChar(out, '\n');
    }
}

}  // namespace

bool kivWriteMTLChecked(const KivModel* model, const char* filename, const char* libraryname, KivError* error) {
    KIV_REQUIRE(model);
    return writeLibrary(model, filename, libraryname, false, error);
}

void kivWriteMTL(const KivModel* model, const char* filename, const char* libraryname) {
    KivError error;
    if (!kivWriteMTLChecked(model, filename, libraryname, &error)) exitWith(error);
}

bool kivWriteOBJChecked(const KivModel* model, const char* filename, unsigned int mode, KivError* error) {
    KIV_REQUIRE(model);
    mode = kiv::internal::adjustMode(model, mode, kiv::internal::MODE_FOR_WRITING);
    const bool exact = (mode & KIV_EXACT) != 0;

    // The exact form's group order, made before the file is opened.
    const KivGroup** order = nullptr;
    size_t groups = 0;
    if (exact) {
        for (const KivGroup* group = model->groups; group; group = group->next) ++groups;
        order = static_cast<const KivGroup**>(kiv::internal::allocateArray(
            groups ? groups : 1, sizeof(KivGroup*), 0, "kivWriteOBJ", "the order of the groups", error));
        if (!order) return false;
        size_t k = groups;
        for (const KivGroup* group = model->groups; group; group = group->next) order[--k] = group;
    }

    Output out;
    OpenResult opened = openOutput(out, filename, "kivWriteOBJ", error);
    if (opened == OUTPUT_UNOPENED)
        setError(error, false, 0, "kivWriteOBJ() failed: can't open file \"%s\" to write.\n", filename);
    if (opened != OUTPUT_OPEN) {
        std::free(order);
        return false;
    }

    putText(out, "#  \n#  Wavefront OBJ generated by KIV library\n#  \n#  KIV library\n");
    putText(out, authorLines);
    putText(out, "#  \n");

    if ((mode & KIV_MATERIAL) && model->libraryname) {
        putText(out, "\nmtllib ");
        putText(out, model->libraryname);
        putText(out, "\n\n");
        // Should the library fail, the OBJ file keeps what stands before it.
        flush(out);
        if (!writeLibrary(model, filename, model->libraryname, exact, error)) {
            KivError ignored;
            closeOutput(out, "kivWriteOBJ", filename, &ignored);
            std::free(order);
            return false;
        }
    }

    putChar(out, '\n');
    putCountLine(out, model->vertexcount, " vertices\n");
    putElements(out, exact, "v", model->vertices, model->vertexcount, 3);

    if (mode & (KIV_SMOOTH | KIV_FLAT)) {
        bool smooth = (mode & KIV_SMOOTH) != 0;
        unsigned int count = smooth ? model->normalcount : model->facetnormcount;
        const float* normals = smooth ? model->normals : model->facetnorms;
        putChar(out, '\n');
        putCountLine(out, count, " normals\n");
        putElements(out, exact, "vn", normals, count, 3);
    }

    if (mode & KIV_TEXTURE) {
        putChar(out, '\n');
        putCountLine(out, model->texcoordcount, " texcoords\n");
        putElements(out, exact, "vt", model->texcoords, model->texcoordcount, 2);
    }

    putChar(out, '\n');
    putCountLine(out, model->groupcount, " groups\n");
    putCountLine(out, model->trianglecount, " faces (triangles)\n");
    putChar(out, '\n');

    if (exact)
        putGroupsExact(out, model, mode, order, groups);
    else
        putGroupsClassic(out, model, mode);
    std::free(order);

    return closeOutput(out, "kivWriteOBJ", filename, error);
}

void kivWriteOBJ(const KivModel* model, const char* filename, unsigned int mode) {
    KIV_REQUIRE(model);
    KivError error;
    if (!kivWriteOBJChecked(model, filename, mode, &error)) exitWith(error);
}
