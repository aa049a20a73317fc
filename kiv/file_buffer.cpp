#include "file_buffer.h"

#include <cstdint>
#include <cstdlib>

#include "allocate.h"
#include "threads.h"

namespace kiv::internal {

namespace {

// Reads to the end of the file into a block that doubles as it fills.
LoadResult readAll(const OpenFile& file, size_t capacity, FileBuffer* buffer, const char* function, KivError* error) {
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
        const ptrdiff_t got = readFile(file, text + length, capacity - length);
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
    const char* text;
    size_t length;
};

void dropStretch(void* context, size_t index) {
    const Mapping& mapping = *static_cast<const Mapping*>(context);
    const size_t begin = index * DROP_BYTES;
    const size_t end = begin + DROP_BYTES < mapping.length ? begin + DROP_BYTES : mapping.length;
    dropPages(mapping.text + begin, end - begin);
}

}  // namespace

LoadResult loadFile(const char* path, FileBuffer* buffer, const char* function, KivError* error) {
    buffer->text = nullptr;
    buffer->length = 0;
    buffer->mapped = false;
    OpenFile& file = buffer->file;
    if (!openFile(path, &file)) return FILE_UNREADABLE;
    if (file.regular && file.size > 0 && file.size < SIZE_MAX) {
        const size_t size = static_cast<size_t>(file.size);
        const char* text = mapFile(file, size);
        if (text) {
            // Both passes run over the mapping from the start; the file stays
            // open, to tell at the end whether it changed under the read.
            buffer->text = text;
            buffer->length = size;
            buffer->mapped = true;
            return FILE_LOADED;
        }
        const LoadResult result = readAll(file, size + 1, buffer, function, error);
        closeFile(&file);
        return result;
    }
    const LoadResult result = readAll(file, 1 << 16, buffer, function, error);
    closeFile(&file);
    return result;
}

bool releaseFile(FileBuffer* buffer, unsigned int threads) {
    bool unchanged = true;
    if (buffer->mapped) {
        // Unmapping lets go of the mapped pages one by one on this thread
        // (about 9 ms for 100 MB); dropped stretch by stretch on several
        // threads first, they are gone in a fraction of that.
        Mapping mapping{buffer->text, buffer->length};
        if (threads > 1 && mapping.length >= 2 * DROP_BYTES)
            runOnThreads(threads, (mapping.length + DROP_BYTES - 1) / DROP_BYTES, dropStretch, &mapping);
        unchanged = !fileSizeChanged(buffer->file);
        unchanged = unmapFile(mapping.text, mapping.length) && unchanged;
        closeFile(&buffer->file);
    } else
        std::free(const_cast<char*>(buffer->text));
    buffer->text = nullptr;
    buffer->length = 0;
    buffer->mapped = false;
    return unchanged;
}

}  // namespace kiv::internal
