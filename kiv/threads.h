// Work spread over threads: the chunked OBJ read and the release of its
// file's mapping run their pieces on several threads with this one helper.
#ifndef KIV_THREADS_H
#define KIV_THREADS_H

#include <cstddef>

namespace kiv::internal {

// The most threads the library runs at once.
constexpr unsigned int MOST_THREADS = 256;

// Runs work(context, i) for every i below `count` on up to `threads`
// threads, the caller's among them, each thread taking the next i when it
// has finished one, and returns when all are done. A thread that cannot be
// started leaves its share to the others.
void runOnThreads(unsigned int threads, size_t count, void (*work)(void* context, size_t index), void* context);

}  // namespace kiv::internal

#endif
