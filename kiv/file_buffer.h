// Whole files read into memory in one go, for the readers' two passes over
// the same text.
#ifndef KIV_FILE_BUFFER_H
#define KIV_FILE_BUFFER_H

#include <cstddef>

#include "platform.h"

struct KivError;

namespace kiv::internal {

struct FileBuffer {
    const char* text;  // length bytes, not NUL-terminated
    size_t length;
    bool mapped;    // a read-only mapping of the file, else a malloc'ed copy
    OpenFile file;  // a mapped file stays open while its text is held
};

enum LoadResult {
    FILE_LOADED,
    FILE_UNREADABLE,  // it cannot be opened or read; the caller names the file
    FILE_NO_ROOM,     // a text read into memory did not fit; `error` says so
};

// Maps a regular file, reads anything else (a pipe) into memory. `function`
// names the operation in the message of a failed allocation.
LoadResult loadFile(const char* path, FileBuffer* buffer, const char* function, KivError* error);

// Releases the text; a large mapping's pages are dropped on up to `threads`
// threads first. False when the file changed its size while its text was
// held: a file that shrinks under its mapping leaves zero bytes in the text
// past its new end (instead of a fault that ends the process), so whatever
// was read from it is void.
bool releaseFile(FileBuffer* buffer, unsigned int threads = 1);

}  // namespace kiv::internal

#endif
