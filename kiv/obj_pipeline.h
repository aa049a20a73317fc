// The OBJ reader's one pipeline, for every read: the text split at line
// starts into chunks (one for a read on the caller's thread), each chunk
// counted, the counts merged in file order, the arrays allocated, each run
// of chunks filled. The read on one thread is this pipeline with one chunk
// on the calling thread; kivFirstPass and kivSecondPass are its two halves
// on one chunk.
#ifndef KIV_OBJ_PIPELINE_H
#define KIV_OBJ_PIPELINE_H

#include <cstddef>

struct KivError;
struct KivModel;

namespace kiv::internal {

// The threads a read of a text of `length` bytes uses: 1 below the size
// where chunks pay, otherwise KIV_THREADS or all hardware threads.
unsigned int readerThreads(size_t length);

// The whole read of `text` into `model` (fresh, its sourcepath set), its
// chunks on up to `threads` threads. False with `error` filled on failure;
// the model, messages and failure are the same however many threads read.
bool readText(KivModel* model, const char* text, size_t length, unsigned int threads, KivError* error);

// The counting half on one chunk (kivFirstPass): the counts stored in the
// model, the libraries read, the groups made and their triangle lists
// allocated, empty, for the filling half to append to.
bool countText(KivModel* model, const char* text, size_t length, KivError* error);

// The filling half on one chunk (kivSecondPass), into the arrays the caller
// allocated at the counted sizes: the text is counted again for the groups
// of its faces, which are those the counting half made.
bool fillText(KivModel* model, const char* text, size_t length, KivError* error);

// The model's arrays, each at the size the counting found, zeroed: what
// the filling half (kivSecondPass) needs allocated before it runs.
bool allocateArrays(KivModel* model, KivError* error);

// For tests only: reads of every length go in chunks of about `chunkbytes`
// bytes (1: a chunk at every line start one may begin at) on `threads`
// threads; 0 bytes restores the reader's own choice.
void setChunksForTests(size_t chunkbytes, unsigned int threads);

// For tests only: how the reads in more than one chunk since the last call
// went (and the count starts again).
struct ChunkedReads {
    size_t reads;           // reads that went in more than one chunk
    size_t counted;         // of them, those whose every chunk counted and merged
    size_t filledinchunks;  // of those, filled in runs of chunks (or failed there), not again as one run
};
ChunkedReads chunkedReadsForTests();

}  // namespace kiv::internal

#endif
