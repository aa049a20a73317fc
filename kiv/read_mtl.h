// The OBJ reader's side of the MTL reader: the material libraries one read
// of an OBJ text names, each read from its file once however many mtllib
// lines name it (while the tables kept for later lines fit their budget).
#ifndef KIV_READ_MTL_H
#define KIV_READ_MTL_H

#include <cstddef>

#include "hash_index.h"

struct KivError;
struct KivMaterial;
struct KivModel;

namespace kiv::internal {

// A library read before, by its name on the mtllib line. Its table is kept
// here while another library's table is the model's; null while the model
// holds it, or when it was given up to keep the kept tables within their
// budget (64 MiB), to be read again should a later line name it.
struct LibraryTable {
    char* name;
    KivMaterial* materials;
    unsigned int materialcount;
    size_t bytes;  // the heap its table holds
};

// The libraries one read has read so far, found by name in `index`.
struct LibrariesRead {
    LibraryTable* tables = nullptr;
    size_t count = 0, capacity = 0;
    // The table the model holds: tables[current - 1], 0 while it holds none
    // of them.
    size_t current = 0;
    size_t keptbytes = 0;  // the heap of the tables kept here
    HashIndex index;
};

// An mtllib line naming `name`: the model's libraryname becomes a copy of
// it and its material table that library's, read from the file the first
// time `libraries` meets the name and handed back from `libraries` after.
// A library that cannot be read fails as kivReadMTLChecked does (the model
// keeps the table it held). Without `libraries`, the file is read each time.
bool useLibrary(KivModel* model, LibrariesRead* libraries, const char* name, KivError* error);

// Releases the tables the model does not hold and the names.
void releaseLibraries(LibrariesRead& libraries);

// The budget of the kept tables on this thread (0: the usual 64 MiB).
void setKeptBytesForTests(size_t bytes);

// The libraries this thread has loaded from their files since the last call.
size_t libraryReadsForTests();

}  // namespace kiv::internal

#endif
