// A process that does nothing but one of the suite's reads of one file: the
// yardstick for the suite's children (bench/check-plain.sh runs these
// drivers beside the suite). Built once per loader, with the loader's
// function in PLAIN_READ_LOADER, so that each driver links only its own
// library.
//
// Usage: plain_read_LOADER FILE
//        plain_read_LOADER --prime MB
// The first prints one line after the read: the read's seconds, the
// triangles the loader saw (-1 for the raw read), the process's peak resident
// size in bytes (VmHWM, the whole process), its resident size just before
// the read and, for kiv, the bytes of the model's arrays and strings (-1 for
// the others). The second touches MB of fresh memory and releases it, as the
// suite does before each of its children (see primeMemory), and prints how
// long the touching took.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "read_loaders.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--prime") == 0) {
        double mb = std::atof(argv[2]);
        std::printf("touched %.0f MB of fresh memory in %.1f ms\n", mb,
                    bench::primeMemory(size_t(mb * 1048576.0)) * 1e3);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE | --prime MB\n", argv[0]);
        return 2;
    }
    // The resident size before the read, from a raw read of statm: nothing
    // allocated, nothing mapped.
    double before = -1;
    int statm = open("/proc/self/statm", O_RDONLY);
    if (statm >= 0) {
        char text[128];
        ssize_t n = read(statm, text, sizeof text - 1);
        close(statm);
        if (n > 0) {
            text[n] = '\0';
            const char* resident = std::strchr(text, ' ');
            if (resident) before = std::atof(resident + 1) * double(sysconf(_SC_PAGESIZE));
        }
    }
    bench::LoadResult r = bench::PLAIN_READ_LOADER(argv[1]);
    // Everything below runs after the read.
    double peak = -1;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "VmHWM:", 6) == 0) peak = std::atof(line + 6) * 1024.0;
        std::fclose(status);
    }
    if (!r.ok) {
        std::fprintf(stderr, "%s: %s\n", argv[0], r.note);
        return 1;
    }
    std::printf("%.6f %.0f %.0f %.0f %.0f\n", r.seconds, r.triangles, peak, before, r.modelbytes);
    return 0;
}
