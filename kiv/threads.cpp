/*
 * Hands out indexes from one shared atomic counter, so a thread with quick pieces takes more of
 * them. The Workers block lives on the caller's stack, so runWithHelpers must not return while a
 * helper still uses it.
 */
#include "threads.h"

#include <atomic>

#include "platform.h"

namespace kiv::internal {

namespace {

struct Workers {
    std::atomic<size_t> next;
    size_t count;
    void (*work)(void* context, size_t index);
    void* context;
};

void runWorker(void* argument) {
    Workers* workers = static_cast<Workers*>(argument);
    for (;;) {
        // Relaxed order is enough for unique indexes: the addition itself is atomic.
        size_t index = workers->next.fetch_add(1, std::memory_order_relaxed);
        if (index >= workers->count) return;
        workers->work(workers->context, index);
    }
}

}  // namespace

void runOnThreads(unsigned int threads, size_t count, void (*work)(void* context, size_t index), void* context) {
    Workers workers;
    workers.next.store(0, std::memory_order_relaxed);
    workers.count = count;
    workers.work = work;
    workers.context = context;
    if (threads > MOST_THREADS) threads = MOST_THREADS;
    // With 8 threads and a count of 3, two helpers join the caller.
    if (threads > count) threads = static_cast<unsigned int>(count);
    if (threads > 1) {
        runWithHelpers(threads - 1, runWorker, &workers);
    } else {
        runWorker(&workers);
    }
}

}  // namespace kiv::internal
