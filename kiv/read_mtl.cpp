// Wavefront MTL reader: a counting pass over the lines, then a filling pass
// into a table whose material 0 is the library's own "default".
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "allocate.h"
#include "check.h"
#include "error.h"
#include "file_buffer.h"
#include "kiv/kiv.h"
#include "number_scan.h"
#include "paths.h"
#include "text_scan.h"

using namespace kiv::internal;

namespace {

void setColour(float* colour, float r, float g, float b) {
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
    colour[3] = 1.0f;
}

// Lines whose first token begins with 'n', plus one for "default"; false
// when they are more than a count holds.
bool countMaterials(const char* text, size_t length, unsigned int* count) {
    Scanner s{text, text, text + length};
    *count = 1;
    for (;;) {
        Span token = readToken(s);
        if (token.length == 0) return true;
        if (token.text[0] == 'n' && (*count)++ == UINT_MAX) return false;
        skipLine(s);
    }
}

void releaseMaterials(KivMaterial* materials, unsigned int count) {
    if (!materials) return;
    for (unsigned int i = 0; i < count; ++i) std::free(materials[i].name);
    std::free(materials);
}

}  // namespace

// Nothing in a library's text is refused; only a table too large to count
// or to allocate fails the read.
bool kivParseMTL(KivModel* model, const char* text, size_t length, KivError* error) {
    KIV_REQUIRE(model);
    KIV_REQUIRE(text || length == 0);
    unsigned int count;
    if (!countMaterials(text, length, &count)) {
        setError(error, false, 0, "kivReadMTL() failed: more than %u materials.\n", UINT_MAX);
        return false;
    }
    KivMaterial* materials = static_cast<KivMaterial*>(
        allocateArray(count, sizeof(KivMaterial), ALLOCATE_ZEROED, "kivReadMTL", "the materials", error));
    if (!materials) return false;
    for (unsigned int i = 0; i < count; ++i) {
        setColour(materials[i].diffuse, 0.8f, 0.8f, 0.8f);
        setColour(materials[i].ambient, 0.2f, 0.2f, 0.2f);
        setColour(materials[i].specular, 0.0f, 0.0f, 0.0f);
        materials[i].shininess = 65.0f;
    }
    materials[0].name = copyText("default", 7, "kivReadMTL", "a material name", error);
    if (!materials[0].name) {
        releaseMaterials(materials, count);
        return false;
    }

    // Properties after a newmtl the counting pass did not count (a colour
    // line that runs on into a word beginning with 'n') land in `dropped`.
    KivMaterial dropped = materials[0];
    dropped.name = nullptr;
    unsigned int named = 1;
    KivMaterial* current = &materials[0];
    Scanner s{text, text, text + length};
    char line[TOKEN_LIMIT + 1];
    for (;;) {
        Span token = readToken(s);
        if (token.length == 0) break;
        switch (token.text[0]) {
        case 'n': {
            size_t restlength = readRestOfLine(s, line);
            Span name = nameArgument(line, restlength);
            if (named < count) {
                current = &materials[named++];
                current->name = copyText(name.text, name.length, "kivReadMTL", "a material name", error);
                if (!current->name) {
                    releaseMaterials(materials, count);
                    return false;
                }
            } else {
                current = &dropped;
            }
            break;
        }
        case 'N':
            readFloat(s, &current->shininess);
            current->shininess /= 1000.0f;
            current->shininess *= 128.0f;
            break;
        case 'K':
            if (token.length >= 2 && token.text[1] == 'a') {
                readFloats(s, current->ambient, 3);
            } else if (token.length >= 2 && token.text[1] == 'd') {
                readFloats(s, current->diffuse, 3);
            } else if (token.length >= 2 && token.text[1] == 's') {
                readFloats(s, current->specular, 3);
            } else {
                skipLine(s);
            }
            break;
        default:  // '#' and everything else
            skipLine(s);
            break;
        }
    }
    releaseMaterials(model->materials, model->materialcount);
    model->materials = materials;
    // Fewer names than counted lines (a counted line consumed as a number,
    // such as "nan" after a colour) leaves no nameless material in the table.
    model->materialcount = named;
    return true;
}

bool kivReadMTLChecked(KivModel* model, const char* name, KivError* error) {
    KIV_REQUIRE(model);
    KIV_REQUIRE(model->sourcepath);
    KIV_REQUIRE(name);
    char* path = pathBeside(model->sourcepath, name, "kivReadMTL", error);
    if (!path) return false;

    // Only a regular file can be a library: the name comes from the OBJ text,
    // and a device or pipe it reaches (say ../../dev/zero) would never end.
    struct stat status;
    FileBuffer file;
    LoadResult loaded = stat(path, &status) == 0 && S_ISREG(status.st_mode) ? loadFile(path, &file, "kivReadMTL", error)
                                                                            : FILE_UNREADABLE;
    if (loaded == FILE_UNREADABLE)
        setError(error, false, 0, "kivReadMTL() failed: can't open material file \"%s\".\n", path);
    bool ok = loaded == FILE_LOADED && kivParseMTL(model, file.text, file.length, error);
    if (loaded == FILE_LOADED) releaseFile(&file);
    std::free(path);
    return ok;
}

void kivReadMTL(KivModel* model, const char* name) {
    KivError error;
    if (!kivReadMTLChecked(model, name, &error)) exitWith(error);
}
