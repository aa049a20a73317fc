// Wavefront MTL reader: a counting pass over the lines, then a filling pass
// into a table whose material 0 is the library's own "default". Keywords are
// matched whole: newmtl, Ns, Ka, Kd and Ks are read, every other line
// (Ni, d, Tr, illum, Ke, map_*, norm, comments) is skipped.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "allocate.h"
#include "check.h"
#include "error.h"
#include "file_buffer.h"
#include "hash_index.h"
#include "kiv/kiv.h"
#include "number_scan.h"
#include "paths.h"
#include "platform.h"
#include "read_mtl.h"
#include "text_scan.h"

using namespace kiv::internal;

namespace {

// Library files this thread has loaded, for the tests.
thread_local size_t libraryReads = 0;

// The heap the tables of one read's libraries may hold beside the model's
// own: many libraries (or many names of one) cannot pile up their tables.
constexpr size_t KEPT_BYTES = size_t{64} << 20;
thread_local size_t keptBudgetForTests = 0;

size_t keptBudget() { return keptBudgetForTests ? keptBudgetForTests : KEPT_BYTES; }

// The heap a material table holds.
size_t tableBytes(const KivMaterial* materials, unsigned int count) {
    size_t bytes = count * sizeof(KivMaterial);
    for (unsigned int i = 0; i < count; ++i) bytes += std::strlen(materials[i].name) + 1;
    return bytes;
}

void setColour(float* colour, float r, float g, float b) {
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
    colour[3] = 1.0f;
}

// Whether `token` is the keyword `word`, whole.
bool isKeyword(Span token, const char* word) {
    return token.length == std::strlen(word) && std::memcmp(token.text, word, token.length) == 0;
}

// Lines whose first token is newmtl, plus one for "default"; false when they
// are more than a count holds.
bool countMaterials(const char* text, size_t length, unsigned int* count) {
    Scanner s{text, text, text + length};
    *count = 1;
    for (;;) {
        Span token = readToken(s);
        if (token.length == 0) return true;
        if (isKeyword(token, "newmtl") && (*count)++ == UINT_MAX) return false;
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
    const char* first = pastByteOrderMark(text, length);
    length -= static_cast<size_t>(first - text);
    text = first;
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
    // line that runs on into a newmtl) land in `dropped`.
    KivMaterial dropped = materials[0];
    dropped.name = nullptr;
    unsigned int named = 1;
    KivMaterial* current = &materials[0];
    Scanner s{text, text, text + length};
    char line[TOKEN_LIMIT + 1];
    for (;;) {
        Span token = readToken(s);
        if (token.length == 0) break;
        if (isKeyword(token, "newmtl")) {
            size_t restlength = readRestOfLine(s, line);
            Span name = materialName(line, restlength);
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
        } else if (isKeyword(token, "Ns")) {
            readFloat(s, &current->shininess);
            current->shininess /= 1000.0f;
            current->shininess *= 128.0f;
        } else if (isKeyword(token, "Ka")) {
            readFloats(s, current->ambient, 3);
        } else if (isKeyword(token, "Kd")) {
            readFloats(s, current->diffuse, 3);
        } else if (isKeyword(token, "Ks")) {
            readFloats(s, current->specular, 3);
        } else {  // comments and every keyword the library does not use
            skipLine(s);
        }
    }
    releaseMaterials(model->materials, model->materialcount);
    model->materials = materials;
    // Only the materials named count: should a counted newmtl line ever be
    // consumed by the line before it, no nameless material is left.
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
    FileBuffer file;
    ++libraryReads;
    LoadResult loaded = isRegularFile(path) ? loadFile(path, &file, "kivReadMTL", error) : FILE_UNREADABLE;
    if (loaded == FILE_UNREADABLE)
        setError(error, false, 0, "kivReadMTL() failed: can't open material file \"%s\".\n", path);
    bool ok = loaded == FILE_LOADED && kivParseMTL(model, file.text, file.length, error);
    if (loaded == FILE_LOADED && !releaseFile(&file)) {
        setError(error, false, 0, "kivReadMTL() failed: \"%s\" changed while it was read.\n", path);
        ok = false;
    }
    std::free(path);
    return ok;
}

void kivReadMTL(KivModel* model, const char* name) {
    KivError error;
    if (!kivReadMTLChecked(model, name, &error)) exitWith(error);
}

namespace kiv::internal {

bool useLibrary(KivModel* model, LibrariesRead* libraries, const char* name, KivError* error) {
    std::free(model->libraryname);
    model->libraryname = copyText(name, std::strlen(name), "kivReadOBJ", "the library's name", error);
    if (!model->libraryname) return false;
    if (!libraries) return kivReadMTLChecked(model, name, error);

    LibrariesRead& read = *libraries;
    const uint32_t hash = hashBytes(name, std::strlen(name));
    auto same = [&](uint32_t entry) { return std::strcmp(read.tables[entry].name, name) == 0; };
    size_t found = read.current;
    if (found == 0 || !same(static_cast<uint32_t>(found - 1))) {
        const uint32_t entry = findEntry(read.index, hash, same);
        found = entry == NO_ENTRY ? 0 : size_t{entry} + 1;
    }
    if (found == read.current && found != 0) return true;

    KivMaterial* held = model->materials;
    unsigned int heldcount = model->materialcount;
    if (found && read.tables[found - 1].materials) {
        LibraryTable& kept = read.tables[found - 1];
        model->materials = kept.materials;
        model->materialcount = kept.materialcount;
        kept.materials = nullptr;
        read.keptbytes -= kept.bytes;
    } else {
        if (!found && read.count == NO_ENTRY) {
            setError(error, false, 0, "kivReadOBJ() failed: more than %u material libraries.\n", NO_ENTRY);
            return false;
        }
        if (!found && !reserveEntry(read.index, "kivReadOBJ", error)) return false;
        if (!found && !roomFor(read.tables, read.count, 1, read.capacity, 4, "kivReadOBJ", "the libraries read", error))
            return false;
        LibraryTable& entry = read.tables[found ? found - 1 : read.count];
        if (!found) {
            entry = LibraryTable{copyText(name, std::strlen(name), "kivReadOBJ", "the library's name", error), nullptr,
                                 0, 0};
            if (!entry.name) return false;
        }
        // The table read replaces none: the one held stays aside, and is
        // the model's again when the library cannot be read.
        model->materials = nullptr;
        model->materialcount = 0;
        if (!kivReadMTLChecked(model, name, error)) {
            if (!found) std::free(entry.name);
            // A library that changed while it was read may have left a table.
            releaseMaterials(model->materials, model->materialcount);
            model->materials = held;
            model->materialcount = heldcount;
            return false;
        }
        entry.bytes = tableBytes(model->materials, model->materialcount);
        if (!found) {
            setEntry(read.index, hash, static_cast<uint32_t>(read.count), same);
            found = ++read.count;
        }
    }
    if (read.current) {
        LibraryTable& before = read.tables[read.current - 1];
        // Kept while the kept tables stay within their budget, else read
        // again should a later line name it.
        if (before.bytes <= keptBudget() - read.keptbytes) {
            before.materials = held;
            before.materialcount = heldcount;
            read.keptbytes += before.bytes;
        } else {
            releaseMaterials(held, heldcount);
        }
    } else {
        releaseMaterials(held, heldcount);  // a table from before this read
    }
    read.current = found;
    return true;
}

void releaseLibraries(LibrariesRead& libraries) {
    for (size_t i = 0; i < libraries.count; ++i) {
        std::free(libraries.tables[i].name);
        releaseMaterials(libraries.tables[i].materials, libraries.tables[i].materialcount);
    }
    std::free(libraries.tables);
    releaseIndex(libraries.index);
    libraries = LibrariesRead();
}

void setKeptBytesForTests(size_t bytes) { keptBudgetForTests = bytes; }

size_t libraryReadsForTests() {
    size_t reads = libraryReads;
    libraryReads = 0;
    return reads;
}

}  // namespace kiv::internal
