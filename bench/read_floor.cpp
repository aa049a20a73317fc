// The floor under a read of an OBJ file on several threads: a process that
// does only what any reader of the file must do and nothing of the parsing.
// It maps the file as kivReadOBJ does, splits it into one stretch a thread,
// and on each thread finds every line end of its stretch and touches its
// share of a fresh block as large as the model's arrays (one write a 4 KiB
// page, the block asked for in 2 MiB pages as kiv's arrays are). What a
// reader takes beyond this is its own work.
//
// Usage: read_floor FILE THREADS MB
// Prints one line: the seconds from the open to the last thread's end, the
// line ends found, the MB touched.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "read_loaders.h"

namespace {

// The line ends in [begin, end). With SSE2 16 bytes a compare, the hits
// summed in byte lanes for up to 255 compares, then added up.
size_t lineEnds(const unsigned char* begin, const unsigned char* end) {
    size_t count = 0;
    const unsigned char* p = begin;
#ifdef __SSE2__
    const __m128i newline = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        __m128i sums = _mm_setzero_si128();
        for (int i = 0; i < 255 && end - p >= 16; ++i, p += 16)
            sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), newline));
        __m128i total = _mm_sad_epu8(sums, _mm_setzero_si128());
        count += size_t(_mm_cvtsi128_si32(total)) + size_t(_mm_extract_epi16(total, 4));
    }
#endif
    for (; p < end; ++p) count += *p == '\n';
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || std::atoi(argv[2]) < 1) {
        std::fprintf(stderr, "usage: read_floor FILE THREADS MB\n");
        return 2;
    }
    unsigned threads = unsigned(std::atoi(argv[2]));
    size_t blockbytes = size_t(std::atof(argv[3]) * 1048576.0);
    double start = bench::now();
    int fd = open(argv[1], O_RDONLY);
    struct stat s;
    if (fd < 0 || fstat(fd, &s) != 0 || s.st_size == 0) {
        std::fprintf(stderr, "read_floor: can't open \"%s\"\n", argv[1]);
        return 1;
    }
    size_t length = size_t(s.st_size);
    void* map = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return 1;
    madvise(map, length, MADV_SEQUENTIAL);
    char* block = nullptr;
    if (blockbytes > 0) {
        void* b = mmap(nullptr, blockbytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (b == MAP_FAILED) return 1;
#ifdef MADV_HUGEPAGE
        madvise(b, blockbytes, MADV_HUGEPAGE);
#endif
        block = static_cast<char*>(b);
    }
    const unsigned char* text = static_cast<const unsigned char*>(map);
    std::vector<size_t> found(threads, 0);
    auto work = [&](unsigned t) {
        size_t from = length / threads * t, to = t + 1 == threads ? length : length / threads * (t + 1);
        found[t] = lineEnds(text + from, text + to);
        size_t bfrom = blockbytes / threads * t, bto = t + 1 == threads ? blockbytes : blockbytes / threads * (t + 1);
        volatile char* bytes = block;
        for (size_t at = bfrom; at < bto; at += 4096) bytes[at] = 1;
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work, t);
    work(0);
    for (std::thread& helper : helpers) helper.join();
    double seconds = bench::now() - start;
    size_t total = 0;
    for (size_t n : found) total += n;
    std::printf("%.6f %zu %.1f\n", seconds, total, double(blockbytes) / 1048576.0);
    return 0;
}
