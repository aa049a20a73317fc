/*
 * Gets, resizes and copies heap blocks. A request multiplies count by size, asks the tests'
 * refusal, then calls the heap; a no at any of these steps ends in refuseArray, which words the
 * failure and returns null. The OrExit forms run the plain ones with a KivError of their own and
 * end the process on null. The one shared state is the refusal pointer.
 */
#include "allocate.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "compiler.h"
#include "error.h"
#include "kiv/kiv.h"
#include "platform.h"

namespace kiv::internal {

namespace {

std::atomic<RefuseBlock> refusalForTests{nullptr};

// Whether the tests' refusal, when set, refuses the block.
bool refusedForTests(size_t bytes, const char* what) {
    // Loaded once into a local, so that a concurrent reset to null can't fall between the test and
    // the call.
    const RefuseBlock refuse = refusalForTests.load(std::memory_order_relaxed);
    return refuse && refuse(bytes, what);
}

// count * size in *bytes, or false when it passes the range of a size.
bool blockBytes(size_t count, size_t size, size_t* bytes) { return multiplyFits(count, size, bytes); }

void* refuseArray(size_t count, size_t size, const char* function, const char* what, KivError* error) {
    size_t bytes;
    // The product is worked out again only to choose the wording: a size that overflows has no
    // total to name, so both factors are given instead.
    if (blockBytes(count, size, &bytes)) {
        setError(error, false, 0, "%s() failed: can't allocate %zu bytes for %s.\n", function, bytes, what);
    } else {
        setError(error, false, 0, "%s() failed: can't allocate %zu times %zu bytes for %s.\n", function, count, size,
                 what);
    }
    return nullptr;
}

}  // namespace

void* allocateArray(size_t count, size_t size, unsigned int flags, const char* function, const char* what,
                    KivError* error) {
    size_t bytes;
    if (!blockBytes(count, size, &bytes)) return refuseArray(count, size, function, what, error);
    // A block of no bytes is still a block, never a null that reads as a
    // failure.
    if (bytes == 0) bytes = 1;
    if (refusedForTests(bytes, what)) return refuseArray(count, size, function, what, error);
    void* block = (flags & ALLOCATE_ZEROED) ? std::calloc(bytes, 1) : std::malloc(bytes);
    if (!block) return refuseArray(count, size, function, what, error);
    if (flags & ALLOCATE_LARGE) adviseHugePages(block, bytes, HUGE_PAGE_BYTES);
    return block;
}

void* resizeArray(void* block, size_t count, size_t size, const char* function, const char* what, KivError* error) {
    size_t bytes;
    if (!blockBytes(count, size, &bytes)) return refuseArray(count, size, function, what, error);
    if (refusedForTests(bytes ? bytes : 1, what)) return refuseArray(count, size, function, what, error);
    // A size of 0 is raised to 1 because realloc with 0 may free the block and return null, which
    // would read as a failure that left the block with the caller.
    void* resized = std::realloc(block, bytes ? bytes : 1);
    return resized ? resized : refuseArray(count, size, function, what, error);
}

void* allocateOrExit(size_t count, size_t size, unsigned int flags, const char* function, const char* what) {
    KivError error;
    void* block = allocateArray(count, size, flags, function, what, &error);
    if (!block) exitWith(error);
    return block;
}

void* resizeOrExit(void* block, size_t count, size_t size, const char* function, const char* what) {
    KivError error;
    void* resized = resizeArray(block, count, size, function, what, &error);
    if (!resized) exitWith(error);
    return resized;
}

void setRefusalForTests(RefuseBlock refuse) { refusalForTests.store(refuse, std::memory_order_relaxed); }

char* copyText(const char* text, size_t length, const char* function, const char* what, KivError* error) {
    char* copy = static_cast<char*>(allocateArray(length + 1, 1, 0, function, what, error));
    if (!copy) return nullptr;
    // Takes exactly `length` bytes, so `text` needs no NUL of its own; the extra byte allocated
    // above holds the one added here.
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

}  // namespace kiv::internal
