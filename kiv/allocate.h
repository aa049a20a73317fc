// Every heap block the library makes comes from here: one checked way to get
// it, so that a size that does not fit or a heap that says no becomes a
// message naming the operation and what it could not allocate.
#ifndef KIV_ALLOCATE_H
#define KIV_ALLOCATE_H

#include <cstddef>

struct KivError;

namespace kiv::internal {

// The size of the pages ALLOCATE_LARGE asks for.
constexpr size_t HUGE_PAGE_BYTES = size_t{1} << 21;

enum AllocateFlags : unsigned int {
    ALLOCATE_ZEROED = 1,
    // An array the size of a model's, which its maker fills once from the
    // start. A large block comes from a fresh mapping that no one has
    // touched yet; asking for huge pages on the 2 MiB stretches inside it,
    // before anything is written, turns a million-triangle model's tens of
    // thousands of page faults into a few dozen. The stretches at either end
    // keep small pages, so the block's resident size stays its own size.
    ALLOCATE_LARGE = 2,
};

// `count` elements of `size` bytes, for free(), as `flags` ask. Null when
// count * size does not fit in memory's range or the heap refuses it; then
// `error` (which may be null) holds "<function>() failed: can't allocate
// N bytes for <what>.\n".
void* allocateArray(size_t count, size_t size, unsigned int flags, const char* function, const char* what,
                    KivError* error);

// `block` (null for none) grown or shrunk to `count` elements of `size`
// bytes, as realloc does it. On failure null, with `error` filled as above;
// the block is left as it was and still the caller's.
void* resizeArray(void* block, size_t count, size_t size, const char* function, const char* what, KivError* error);

// Room for `more` elements after the `used` ones of a block that doubles as
// it fills (`first` elements the first time): true when they fit, the block
// and its capacity grown where needed; false, both left as they were and
// `error` filled as resizeArray fills it, when there is no room.
template <typename T>
bool roomFor(T*& block, size_t used, size_t more, size_t& capacity, size_t first, const char* function,
             const char* what, KivError* error) {
    if (capacity - used >= more) return true;
    size_t grown = capacity ? 2 * capacity : first;
    while (grown - used < more) grown *= 2;
    T* resized = static_cast<T*>(resizeArray(block, grown, sizeof(T), function, what, error));
    if (!resized) return false;
    block = resized;
    capacity = grown;
    return true;
}

// The same for operations that have no failure record to fill: a failure
// ends the process with the message on standard error and status 1.
void* allocateOrExit(size_t count, size_t size, unsigned int flags, const char* function, const char* what);
void* resizeOrExit(void* block, size_t count, size_t size, const char* function, const char* what);

// A private NUL-terminated copy of `length` bytes of `text`, or null as
// allocateArray fails.
char* copyText(const char* text, size_t length, const char* function, const char* what, KivError* error);

// For tests only: while set, every block asked for here is first shown to
// `refuse` (its bytes and what it is for), and a true answer refuses it as a
// heap that says no would. Null gives the heap its say again.
using RefuseBlock = bool (*)(size_t bytes, const char* what);
void setRefusalForTests(RefuseBlock refuse);

}  // namespace kiv::internal

#endif
