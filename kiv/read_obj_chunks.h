// The OBJ reader on several threads: a large text split at line starts into
// chunks, each counted and filled on its own, merged into the model the
// reader on one thread makes of the whole text, to the byte.
#ifndef KIV_READ_OBJ_CHUNKS_H
#define KIV_READ_OBJ_CHUNKS_H

#include <cstddef>

struct KivError;
struct KivModel;

namespace kiv::internal {

// The threads a read of a text of `length` bytes uses: 1 below the size
// where chunks pay, otherwise KIV_THREADS or all hardware threads.
unsigned int readerThreads(size_t length);

// How a chunked read went.
enum ChunkedOutcome {
    CHUNKS_READ,      // the model is read
    CHUNKS_FAILED,    // the read failed, `error` filled as the read on one thread fails
    CHUNKS_DECLINED,  // nothing read, printed or changed but what the model's release frees: read it on one thread
};

// The read of the whole text into `model` (fresh, its sourcepath set), its
// chunks on up to `threads` threads. It declines, before any library is
// read or any message sent, where the text has too few places to split or a
// chunk's counting fails (the read on one thread then meets the failure in
// its place, and all that comes before it). A filling it cannot prove the
// same as the one on one thread it runs again on this thread, chunk after
// chunk.
ChunkedOutcome readInChunks(KivModel* model, const char* text, size_t length, unsigned int threads, KivError* error);

// For tests only: reads of every length go in chunks of about `chunkbytes`
// bytes (1: a chunk at every line start one may begin at) on `threads`
// threads; 0 bytes restores the reader's own choice.
void setChunksForTests(size_t chunkbytes, unsigned int threads);

// For tests only: how the chunked reads since the last call went (and the
// tally starts again).
struct ChunkedReads {
    size_t reads;           // reads that went in chunks
    size_t counted;         // of them, counted in chunks (the others went on one thread)
    size_t filledinchunks;  // of those, filled in chunks, or failed there
};
ChunkedReads chunkedReadsForTests();

}  // namespace kiv::internal

#endif
