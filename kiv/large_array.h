// Arrays the size of a model's, which the readers and the normals fill once
// from the start: allocated so that their first writes fault in few pages.
#ifndef KIV_LARGE_ARRAY_H
#define KIV_LARGE_ARRAY_H

#include <cstddef>

// An array of `count` elements of `size` bytes for free(), zeroed when asked.
// A large block comes from a fresh mapping that no one has touched yet;
// asking for huge pages on the 2 MiB stretches inside it, before anything is
// written, turns a million-triangle model's tens of thousands of page faults
// into a few dozen. The stretches at either end keep small pages, so the
// block's resident size stays its own size.
void* allocateLargeArray(size_t count, size_t size, bool zeroed);

#endif
