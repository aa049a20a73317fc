/*
 * Allocates with malloc or calloc, then advises the kernel about the whole huge pages inside the
 * block; madvise's result is ignored.
 */
#include "kiv/large_array.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

void* allocateLargeArray(size_t count, size_t size, bool zeroed) {
    void* block = zeroed ? std::calloc(count, size) : std::malloc(count * size);
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t hugePage = uintptr_t{1} << 21;
    const size_t bytes = count * size;
    if (block && bytes >= hugePage) {
        // Start rounds up, end down: 3 MiB beginning 1 MiB past a boundary holds one page.
        uintptr_t start = (reinterpret_cast<uintptr_t>(block) + hugePage - 1) & ~(hugePage - 1);
        uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(hugePage - 1);
        if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
#endif
    return block;
}
