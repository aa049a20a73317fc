// What the library asks of the operating system: files opened, read and
// mapped, memory advice, the processors the process may use, and threads.
// The one place that includes an operating system's headers: POSIX forms,
// Win32 forms, and plain standard C++ where neither fits. Paths are UTF-8
// (Windows gets them as wide characters). None of this is on a hot path.
#ifndef KIV_PLATFORM_H
#define KIV_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace kiv::internal {

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

// An open file: a descriptor (POSIX) or a handle (Windows).
struct OpenFile {
    intptr_t handle;
    bool regular;   // a regular file, which can be mapped; else a pipe or a device
    uint64_t size;  // a regular file's size when it was opened
};

// Opens `path` for reading; false when it cannot be opened (a directory
// cannot).
bool openFile(const char* path, OpenFile* file);

// Up to `room` bytes into `into`: the count read, 0 at the end, -1 on an
// error. An interrupted read is taken up again.
ptrdiff_t readFile(const OpenFile& file, char* into, size_t room);

// Whether the file now has another size than when it was opened (also when
// that can no longer be told).
bool fileSizeChanged(const OpenFile& file);

void closeFile(OpenFile* file);

// Whether `path` names a regular file (neither a directory nor a device nor
// a pipe).
bool isRegularFile(const char* path);

// `path` opened as a C stream in binary mode, `mode` "rb" or "wb" (bytes
// go in and out as they are, no line ends translated); null when it cannot
// be, with errno set.
std::FILE* openStream(const char* path, const char* mode);

// ---------------------------------------------------------------------------
// Mappings
// ---------------------------------------------------------------------------

// The first `length` bytes (not zero) of a regular file mapped read-only,
// their pages to be read from the start on; null where it cannot be mapped.
// On POSIX systems a mapping made here is guarded while it lives: should
// the file shrink under it, a read past the new end gets zero bytes instead
// of ending the process, and unmapFile says so.
const char* mapFile(const OpenFile& file, size_t length);

// Lets go of the pages of `length` bytes from `begin` (whole pages, inside a
// mapping from mapFile) ahead of unmapping; they are read from the file
// again should they be touched. No effect where the system has no way.
void dropPages(const char* begin, size_t length);

// Unmaps a mapping from mapFile. False when the file shrank under it and a
// read reached past the new end (the text then held zero bytes there).
bool unmapFile(const char* text, size_t length);

// Asks for huge pages on the whole 2 MiB stretches of a fresh block of
// `bytes` from `block`, before anything is written to it. No effect where
// the system has no such advice.
void adviseHugePages(void* block, size_t bytes, size_t hugePage);

// ---------------------------------------------------------------------------
// Processors and threads
// ---------------------------------------------------------------------------

// The processors this process may run on: its affinity (as taskset or a
// container's cpuset leave it), else all the machine has; at least 1.
unsigned int usableProcessors();

// Runs run(argument) on up to `helpers` new threads and on the calling
// thread, and returns when all have returned: the number of helpers that
// started (a thread that cannot be started is no failure: the others do its
// share). At most 255 helpers.
unsigned int runWithHelpers(unsigned int helpers, void (*run)(void* argument), void* argument);

}  // namespace kiv::internal

#endif
