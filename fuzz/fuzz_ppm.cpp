// Fuzz target for the PPM reader: the input is the whole file, handed to the
// reader through an in-memory file under its /proc/self/fd name. A returned
// block must hold width * height * 3 bytes; a failure leaves the sizes alone.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

#include "kiv/kiv.h"

namespace {

int memoryFile = -1;
char memoryPath[64];

void fill(const uint8_t* data, size_t size) {
    if (ftruncate(memoryFile, 0) != 0 || lseek(memoryFile, 0, SEEK_SET) != 0) std::abort();
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(memoryFile, data + done, size - done);
        if (n <= 0) std::abort();
        done += static_cast<size_t>(n);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    memoryFile = memfd_create("fuzz.ppm", 0);
    if (memoryFile < 0) {
        std::perror("memfd_create");
        std::abort();
    }
    std::snprintf(memoryPath, sizeof memoryPath, "/proc/self/fd/%d", memoryFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fill(data, size);
    int width = -7, height = -9;
    unsigned char* pixels = kivReadPPM(memoryPath, &width, &height);
    if (!pixels) {
        if (width != -7 || height != -9) {
            std::fprintf(stderr, "failure wrote the sizes: %d x %d\n", width, height);
            std::abort();
        }
        return 0;
    }
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "image of %d x %d returned\n", width, height);
        std::abort();
    }
    size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    volatile unsigned char first = pixels[0];
    volatile unsigned char last = pixels[bytes - 1];
    (void)first;
    (void)last;
    std::free(pixels);
    return 0;
}
