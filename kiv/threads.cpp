#include "threads.h"

#include <pthread.h>

#include <atomic>

namespace kiv::internal {

namespace {

struct Workers {
    std::atomic<size_t> next;
    size_t count;
    void (*work)(void* context, size_t index);
    void* context;
};

void* runWorker(void* argument) {
    Workers* workers = static_cast<Workers*>(argument);
    for (;;) {
        size_t index = workers->next.fetch_add(1, std::memory_order_relaxed);
        if (index >= workers->count) return nullptr;
        workers->work(workers->context, index);
    }
}

}  // namespace

// Threads are started with pthread_create, whose failure is a result: a
// std::thread that cannot start throws, and the library has no exceptions.
void runOnThreads(unsigned int threads, size_t count, void (*work)(void* context, size_t index), void* context) {
    Workers workers;
    workers.next.store(0, std::memory_order_relaxed);
    workers.count = count;
    workers.work = work;
    workers.context = context;
    if (threads > MOST_THREADS) threads = MOST_THREADS;
    if (threads > count) threads = static_cast<unsigned int>(count);
    pthread_t helpers[MOST_THREADS];
    unsigned int started = 0;
    while (started + 1 < threads && pthread_create(&helpers[started], nullptr, runWorker, &workers) == 0) ++started;
    runWorker(&workers);
    for (unsigned int i = 0; i < started; ++i) pthread_join(helpers[i], nullptr);
}

}  // namespace kiv::internal
