// Fuzz target for the OBJ reader in chunks: the input is the text of an OBJ
// file, parsed as if it stood in a scratch directory with the material
// libraries a.mtl and b.mtl, once on one thread and then in chunks on three
// threads, with a chunk at every line start one may begin at and with
// chunks of a size taken from the input. Each chunked read must give the
// same model to the byte, print the same on standard output, and fail the
// same way, as the read on one thread.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "fuzz/model_compare.h"
#include "fuzz/scratch_libraries.h"
#include "kiv/kiv.h"
#include "kiv/obj_pipeline.h"

namespace {

std::string sourcepath;
int captured = -1;  // where standard output goes while a read runs

struct Read {
    KivModel* model;
    KivError error;
    std::string out;
};

// One parse with chunks of `chunkbytes` (0: the reader on one thread), its
// standard output caught.
Read parse(const char* text, size_t size, size_t chunkbytes) {
    kiv::internal::setChunksForTests(chunkbytes, 3);
    Read read;
    std::memset(&read.error, 0, sizeof read.error);
    std::fflush(stdout);
    const int saved = dup(1);
    if (ftruncate(captured, 0) != 0 || lseek(captured, 0, SEEK_SET) != 0 || dup2(captured, 1) < 0) std::abort();
    read.model = kivParseOBJ(text, size, sourcepath.c_str(), &read.error);
    std::fflush(stdout);
    if (saved >= 0) {
        dup2(saved, 1);
        close(saved);
    } else {
        close(1);
    }
    kiv::internal::setChunksForTests(0, 0);
    const off_t length = lseek(captured, 0, SEEK_CUR);
    read.out.resize(static_cast<size_t>(length));
    if (length > 0 && pread(captured, &read.out[0], read.out.size(), 0) != length) std::abort();
    return read;
}

void requireSame(const Read& one, const Read& chunked, size_t chunkbytes) {
    std::string difference;
    if (chunked.out != one.out) {
        difference = "standard output \"" + chunked.out + "\" against \"" + one.out + "\"";
    } else if (!chunked.model != !one.model) {
        difference = std::string("one read failed: ") + (one.model ? chunked.error.message : one.error.message);
    } else if (!one.model) {
        if (std::strcmp(chunked.error.message, one.error.message) != 0 || chunked.error.line != one.error.line ||
            chunked.error.tostdout != one.error.tostdout || chunked.error.status != one.error.status)
            difference = std::string("failure \"") + chunked.error.message + "\" against \"" + one.error.message + "\"";
    } else {
        difference = modelDifference(one.model, chunked.model);
    }
    if (!difference.empty()) {
        std::fprintf(stderr, "chunks of %zu bytes read differently from one thread: %s\n", chunkbytes,
                     difference.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sourcepath = makeScratchWithLibraries("/tmp/kiv-fuzz-obj-chunks-XXXXXX");
    captured = memfd_create("fuzz-obj-chunks-output", 0);
    if (captured < 0) {
        std::perror("memfd_create");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    Read one = parse(text, size, 0);
    const size_t sizes[] = {1, size ? size_t{2} + data[0] % 61 : 2};
    for (size_t chunkbytes : sizes) {
        Read chunked = parse(text, size, chunkbytes);
        requireSame(one, chunked, chunkbytes);
        if (chunked.model) kivDeleteModel(chunked.model);
    }
    if (one.model) kivDeleteModel(one.model);
    return 0;
}
