/* A preloaded counter of the live heap blocks of one process (glibc): every
 * malloc family call is passed on to glibc's allocator and counted. The
 * counts sit in a shared file mapping, so a script can read them at any
 * time while the process runs:
 *
 *   HEAP_COUNT_FILE=/tmp/counts LD_PRELOAD=heap_count.so program
 *   od -An -t d8 -N 24 /tmp/counts   ->  live blocks, live bytes, calls
 *
 * Bytes are the usable sizes glibc reports, so they include the rounding of
 * each block. Built by the soak script: cc -shared -fPIC -O2 heap_count.c */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <stddef.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);
extern void __libc_free(void* block);

struct HeapCounts {
    long long liveBlocks;
    long long liveBytes;
    long long calls;
};

/* Counted here until the shared mapping exists, then there. */
static struct HeapCounts early;
static struct HeapCounts* counts = &early;

static void counted(void* block, int sign) {
    if (!block) return;
    __atomic_add_fetch(&counts->liveBlocks, sign, __ATOMIC_RELAXED);
    __atomic_add_fetch(&counts->liveBytes, sign * (long long)malloc_usable_size(block), __ATOMIC_RELAXED);
    if (sign > 0) __atomic_add_fetch(&counts->calls, 1, __ATOMIC_RELAXED);
}

__attribute__((constructor)) static void mapCounts(void) {
    const char* path = getenv("HEAP_COUNT_FILE");
    if (!path) return;
    int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    void* shared = MAP_FAILED;
    if (ftruncate(fd, 4096) == 0) shared = mmap(NULL, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (shared == MAP_FAILED) return;
    *(struct HeapCounts*)shared = early;
    counts = shared;
}

void* malloc(size_t size) {
    void* block = __libc_malloc(size);
    counted(block, 1);
    return block;
}

void* calloc(size_t count, size_t size) {
    void* block = __libc_calloc(count, size);
    counted(block, 1);
    return block;
}

void* realloc(void* block, size_t size) {
    if (!block) return malloc(size);
    if (size == 0) {
        free(block);
        return NULL;
    }
    const size_t before = malloc_usable_size(block);
    void* moved = __libc_realloc(block, size);
    if (moved) {
        __atomic_add_fetch(&counts->liveBytes, (long long)malloc_usable_size(moved) - (long long)before,
                           __ATOMIC_RELAXED);
        __atomic_add_fetch(&counts->calls, 1, __ATOMIC_RELAXED);
    }
    return moved;
}

void free(void* block) {
    counted(block, -1);
    __libc_free(block);
}

void* memalign(size_t alignment, size_t size) {
    void* block = __libc_memalign(alignment, size);
    counted(block, 1);
    return block;
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** result, size_t alignment, size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* block = memalign(alignment, size);
    if (!block) return ENOMEM;
    *result = block;
    return 0;
}

void* valloc(size_t size) { return memalign((size_t)sysconf(_SC_PAGESIZE), size); }

void* pvalloc(size_t size) {
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    return memalign(page, (size + page - 1) / page * page);
}
