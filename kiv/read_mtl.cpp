// Wavefront MTL reader: a counting pass over the lines, then a filling pass
// into a table whose material 0 is the library's own "default".
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "kiv/check.h"
#include "kiv/error.h"
#include "kiv/file_buffer.h"
#include "kiv/kiv.h"
#include "kiv/number_scan.h"
#include "kiv/text_scan.h"

using namespace kiv::internal;

namespace {

void setColour(float* colour, float r, float g, float b) {
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
    colour[3] = 1.0f;
}

// Lines whose first token begins with 'n', plus one for "default".
unsigned int countMaterials(const char* text, size_t length) {
    Scanner s{text, text, text + length};
    unsigned int count = 1;
    for (;;) {
        Span token = readToken(s);
        if (token.length == 0) break;
        if (token.text[0] == 'n') ++count;
        skipLine(s);
    }
    return count;
}

void releaseMaterials(KivModel* model) {
    if (!model->materials) return;
    for (unsigned int i = 0; i < model->materialcount; ++i) std::free(model->materials[i].name);
    std::free(model->materials);
    model->materials = nullptr;
    model->materialcount = 0;
}

}  // namespace

char* kivDirectoryOf(const char* path) {
    KIV_REQUIRE(path);
    const char* slash = std::strrchr(path, '/');
    return copyText(path, slash ? static_cast<size_t>(slash - path) + 1 : 0);
}

bool kivParseMTL(KivModel* model, const char* text, size_t length, KivError* error) {
    (void)error;  // nothing in a library's text is refused
    KIV_REQUIRE(model);
    KIV_REQUIRE(text || length == 0);
    unsigned int count = countMaterials(text, length);
    KivMaterial* materials = static_cast<KivMaterial*>(std::calloc(count, sizeof(KivMaterial)));
    for (unsigned int i = 0; i < count; ++i) {
        setColour(materials[i].diffuse, 0.8f, 0.8f, 0.8f);
        setColour(materials[i].ambient, 0.2f, 0.2f, 0.2f);
        setColour(materials[i].specular, 0.0f, 0.0f, 0.0f);
        materials[i].shininess = 65.0f;
    }
    materials[0].name = copyText("default", 7);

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
                current->name = copyText(name.text, name.length);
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
    releaseMaterials(model);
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
    char* directory = kivDirectoryOf(model->sourcepath);
    size_t directorylength = std::strlen(directory);
    size_t namelength = std::strlen(name);
    char* path = static_cast<char*>(std::malloc(directorylength + namelength + 1));
    std::memcpy(path, directory, directorylength);
    std::memcpy(path + directorylength, name, namelength + 1);
    std::free(directory);

    // Only a regular file can be a library: the name comes from the OBJ text,
    // and a device or pipe it reaches (say ../../dev/zero) would never end.
    struct stat status;
    FileBuffer file;
    bool ok = stat(path, &status) == 0 && S_ISREG(status.st_mode) && loadFile(path, &file);
    if (!ok) {
        setError(error, false, 0, "kivReadMTL() failed: can't open material file \"%s\".\n", path);
    } else {
        ok = kivParseMTL(model, file.text, file.length, error);
        releaseFile(&file);
    }
    std::free(path);
    return ok;
}

void kivReadMTL(KivModel* model, const char* name) {
    KivError error;
    if (!kivReadMTLChecked(model, name, &error)) exitWith(error);
}
