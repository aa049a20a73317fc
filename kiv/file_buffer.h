// Whole files read into memory in one go, for the readers' two passes over
// the same text.
#ifndef KIV_FILE_BUFFER_H
#define KIV_FILE_BUFFER_H

#include <cstddef>

struct FileBuffer {
    char* text;     // malloc'ed, length bytes (not NUL-terminated)
    size_t length;
};

// Reads the file at `path`; false when it cannot be opened or read.
bool loadFile(const char* path, FileBuffer* buffer);

void releaseFile(FileBuffer* buffer);

#endif
