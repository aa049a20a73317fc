#include "file_buffer.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "allocate.h"
#include "threads.h"

namespace kiv::internal {

namespace {

// Reads to the end of `fd` into a block that doubles as it fills.
LoadResult readAll(int fd, size_t capacity, FileBuffer* buffer, const char* function, KivError* error) {
    char* text = static_cast<char*>(allocateArray(capacity, 1, 0, function, "the file's text", error));
    if (!text) return FILE_NO_ROOM;
    size_t length = 0;
    for (;;) {
        if (length == capacity) {
            char* grown = static_cast<char*>(resizeArray(text, 2 * capacity, 1, function, "the file's text", error));
            if (!grown) {
                std::free(text);
                return FILE_NO_ROOM;
            }
            text = grown;
            capacity *= 2;
        }
        ssize_t got = read(fd, text + length, capacity - length);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            std::free(text);
            return FILE_UNREADABLE;
        }
        if (got == 0) break;
        length += static_cast<size_t>(got);
    }
    buffer->text = text;
    buffer->length = length;
    return FILE_LOADED;
}

// The stretch of a mapping one thread drops at a time (a whole number of
// pages).
constexpr size_t DROP_BYTES = size_t{4} << 20;

struct Mapping {
    char* text;
    size_t length;
};

void dropPages(void* context, size_t index) {
    const Mapping& mapping = *static_cast<const Mapping*>(context);
    const size_t begin = index * DROP_BYTES;
    const size_t end = begin + DROP_BYTES < mapping.length ? begin + DROP_BYTES : mapping.length;
    madvise(mapping.text + begin, end - begin, MADV_DONTNEED);
}

}  // namespace

LoadResult loadFile(const char* path, FileBuffer* buffer, const char* function, KivError* error) {
    buffer->text = nullptr;
    buffer->length = 0;
    buffer->mapped = false;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FILE_UNREADABLE;
    struct stat status;
    bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    LoadResult result;
    if (regular && status.st_size > 0) {
        // The text is read straight from the page cache, with no copy; both
        // passes run over it from the start. Its pages are mapped as the
        // first pass reaches them (a run of cached pages at each fault),
        // which measured cheaper than mapping them all up front.
        size_t size = static_cast<size_t>(status.st_size);
        void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            madvise(map, size, MADV_SEQUENTIAL);
            buffer->text = static_cast<const char*>(map);
            buffer->length = size;
            buffer->mapped = true;
            result = FILE_LOADED;
        } else {
            result = readAll(fd, size + 1, buffer, function, error);
        }
    } else {
        result = readAll(fd, 1 << 16, buffer, function, error);
    }
    close(fd);
    return result;
}

void releaseFile(FileBuffer* buffer, unsigned int threads) {
    if (buffer->mapped) {
        // Unmapping lets go of the mapped pages one by one on this thread
        // (about 9 ms for 100 MB); dropped stretch by stretch on several
        // threads first, they are gone in a fraction of that.
        Mapping mapping{const_cast<char*>(buffer->text), buffer->length};
        if (threads > 1 && mapping.length >= 2 * DROP_BYTES)
            runOnThreads(threads, (mapping.length + DROP_BYTES - 1) / DROP_BYTES, dropPages, &mapping);
        munmap(mapping.text, mapping.length);
    } else
        std::free(const_cast<char*>(buffer->text));
    buffer->text = nullptr;
    buffer->length = 0;
    buffer->mapped = false;
}

}  // namespace kiv::internal
