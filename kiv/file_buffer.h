// Whole files read into memory in one go, for the readers' two passes over
// the same text.
#ifndef KIV_FILE_BUFFER_H
#define KIV_FILE_BUFFER_H

#include <cstddef>

namespace kiv::internal {

struct FileBuffer {
    const char* text;  // length bytes, not NUL-terminated
    size_t length;
    bool mapped;  // a read-only mapping of the file, else a malloc'ed copy
};

// Maps a regular file, reads anything else (a pipe) into memory; false when
// it cannot be opened or read. The file must not shrink while it is mapped.
bool loadFile(const char* path, FileBuffer* buffer);

void releaseFile(FileBuffer* buffer);

}  // namespace kiv::internal

#endif
