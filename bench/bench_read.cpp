// Reading speed of kivReadOBJ on a generated model of about a million
// triangles (a wavy grid of quads with texture coordinates and normals),
// beside a plain read() of the same file, and the time of the operations
// the demonstrator runs on every model it loads: facet and vertex normals
// and the fit into the unit cube.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kiv/kiv.h"

namespace {

constexpr int GRID = 708;  // vertices along a side: 707 * 707 quads, 999698 triangles

// Where the generated file lies and how long it is; the size turns iteration counts into a byte
// rate.
struct Input {
    std::string directory;
    std::string path;
    size_t size = 0;
};

// The file goes first because rmdir removes only an empty directory.
void removeInput(Input& input) {
    std::remove(input.path.c_str());
    rmdir(input.directory.c_str());
}

// Writes the grid file on the first call and returns the same one afterwards, so the benchmarks
// share one file. Callers fetch it before their timed loop, which keeps the generation out of the
// figures.
const Input& input() {
    static Input generated = [] {
        Input made;
        // A writable array, since mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/kiv-bench-XXXXXX";
        made.directory = mkdtemp(pattern);
        made.path = made.directory + "/grid.obj";
        FILE* file = std::fopen(made.path.c_str(), "w");
        std::fprintf(file, "# %d x %d grid of quads\ng grid\n", GRID - 1, GRID - 1);
        for (int j = 0; j < GRID; ++j)
            for (int i = 0; i < GRID; ++i) {
                // Maps grid steps 0 to 707 onto -1 to 1.
                double x = i / double(GRID - 1) * 2 - 1, z = j / double(GRID - 1) * 2 - 1;
                std::fprintf(file, "v %.6f %.6f %.6f\n", x, 0.1 * std::sin(6 * x) * std::cos(4 * z), z);
            }
        for (int j = 0; j < GRID; ++j)
            for (int i = 0; i < GRID; ++i)
                std::fprintf(file, "vt %.6f %.6f\n", i / double(GRID - 1), j / double(GRID - 1));
        for (int j = 0; j < GRID; ++j)
            for (int i = 0; i < GRID; ++i) {
                double x = i / double(GRID - 1) * 2 - 1, z = j / double(GRID - 1) * 2 - 1;
                // The unnormalised normal of y = 0.1 sin(6x) cos(4z) is (-dy/dx, 1, -dy/dz), hence
                // the factors 0.6 and 0.4.
                double nx = -0.6 * std::cos(6 * x) * std::cos(4 * z), nz = 0.4 * std::sin(6 * x) * std::sin(4 * z);
                double length = std::sqrt(nx * nx + 1 + nz * nz);
                std::fprintf(file, "vn %.6f %.6f %.6f\n", nx / length, 1 / length, nz / length);
            }
        for (int j = 0; j + 1 < GRID; ++j)
            for (int i = 0; i + 1 < GRID; ++i) {
                // OBJ indices count from 1, and one number serves position, texture coordinate and
                // normal because the three loops above run in the same order. The first quad is 1,
                // 2, 710, 709.
                int a = j * GRID + i + 1, b = a + 1, c = a + GRID + 1, d = a + GRID;
                std::fprintf(file, "f %d/%d/%d %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, c, c, c, d, d, d);
            }
        std::fclose(file);
        // Measured after fclose, when the buffered text has been written out.
        struct stat status;
        stat(made.path.c_str(), &status);
        made.size = static_cast<size_t>(status.st_size);
        return made;
    }();
    // Registered once, after `generated` is complete. Exit handlers and static destructors run in
    // reverse order, so the cleanup still finds the path strings alive.
    static bool registered = [] {
        std::atexit([] { removeInput(generated); });
        return true;
    }();
    (void)registered;
    return generated;
}

void BM_ReadOBJ(benchmark::State& state) {
    const Input& file = input();
    for (auto _ : state) {
        KivModel* model = kivReadOBJ(file.path.c_str());
        benchmark::DoNotOptimize(model->vertices);
        // Freeing the model is part of the timed loop, and it keeps memory from growing with the
        // iterations.
        kivDeleteModel(model);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size));
}
BENCHMARK(BM_ReadOBJ)->Unit(benchmark::kMillisecond);

// The yardstick: the same file into one block with read().
void BM_RawRead(benchmark::State& state) {
    const Input& file = input();
    for (auto _ : state) {
        // Allocation and release are timed too, as they are for the model in BM_ReadOBJ.
        char* block = static_cast<char*>(std::malloc(file.size));
        int fd = open(file.path.c_str(), O_RDONLY);
        size_t got = 0;
        // read() may deliver fewer bytes than asked for, so the loop goes on from `got` until the
        // block is full, the file ends or an error occurs.
        while (got < file.size) {
            ssize_t n = read(fd, block + got, file.size - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        close(fd);
        benchmark::DoNotOptimize(block[got / 2]);
        std::free(block);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size));
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

void BM_FacetAndVertexNormals(benchmark::State& state) {
    // Read once outside the loop, so only the normals are timed; every pass recomputes them on
    // this same model.
    KivModel* model = kivReadOBJ(input().path.c_str());
    for (auto _ : state) {
        kivFacetNormals(model);
        kivVertexNormals(model, 90.0f);
        benchmark::DoNotOptimize(model->normals);
    }
    state.counters["triangles"] = model->trianglecount;
    kivDeleteModel(model);
}
BENCHMARK(BM_FacetAndVertexNormals)->Unit(benchmark::kMillisecond);

void BM_FitToUnitCube(benchmark::State& state) {
    KivModel* model = kivReadOBJ(input().path.c_str());
    // Each pass fits the model as the previous pass left it, not a fresh copy.
    for (auto _ : state) benchmark::DoNotOptimize(kivFitToUnitCube(model));
    state.counters["vertices"] = model->vertexcount;
    kivDeleteModel(model);
}
BENCHMARK(BM_FitToUnitCube)->Unit(benchmark::kMillisecond);

}  // namespace

// Expands to main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
