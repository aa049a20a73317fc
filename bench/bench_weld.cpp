// Welding and texture coordinate generation on large generated models.
//
//   weld/half_duplicates/N    N vertices, N/2 positions each used twice
//   weld/repeated/N           N vertices over 500,000 positions, exact repeats
//   weld/jittered/N           the same, the repeats moved within epsilon / 4
//   weld/plain_scan/N         the quadratic scan the grid replaces, on the
//                             input of weld/half_duplicates/N
//   texcoords/planar, texcoords/sphere_map on 1,000,000 vertices / normals
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "kiv/kiv.h"

namespace {

// Times kiv's vertex welding and texture coordinate generation on generated models, and a plain
// quadratic scan to compare the welding with. makeVertices builds a vertex array from a fixed
// seed, and makeModel copies it into a KivModel that the caller hands to kivDeleteModel. Vertex,
// normal and representative arrays are 1-based: slot 0 holds zeros, and index 0 is free to mean
// "none". The weld benchmarks build a new model per iteration with the timer paused, while the
// texture coordinate ones build a single model before their loop.
constexpr float EPSILON = 1e-4f;

// `count` vertices over `positions` random positions in the cube -1..1, each
// position used by count / positions vertices in shuffled order; `jitter`
// moves every copy after the first by up to that much on each axis.
std::vector<float> makeVertices(unsigned int count, unsigned int positions, float jitter) {
    // The fixed seed gives every run the same vertices, so timings of different runs compare the
    // same work.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<float> base(3 * static_cast<size_t>(positions));
    for (float& c : base) {
        c = unit(rng);
    }
    std::vector<unsigned int> order(count);
    for (unsigned int i = 0; i < count; ++i) {
        // With 20,000 vertices over 10,000 positions, entries 0 and 10,000 both get position 0;
        // the shuffle then scatters the copies.
        order[i] = i % positions;
    }
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<bool> seen(positions, false);
    std::vector<float> vertices(3 * (static_cast<size_t>(count) + 1), 0.0f);
    for (unsigned int i = 0; i < count; ++i) {
        const unsigned int p = order[i];
        for (int a = 0; a < 3; ++a) {
            // The first copy keeps its exact position. With a jitter of 2.5e-5, two later copies
            // of a position differ by at most about 5e-5 on an axis, half of EPSILON.
            vertices[3 * (static_cast<size_t>(i) + 1) + a] =
                base[3 * static_cast<size_t>(p) + a] + (seen[p] ? jitter * unit(rng) : 0.0f);
        }
        seen[p] = true;
    }
    return vertices;
}

// A model over the given vertices with one triangle per three vertices.
KivModel* makeModel(const std::vector<float>& vertices) {
    // Zeroed memory leaves every array and count not set below null or 0.
    KivModel* model = static_cast<KivModel*>(std::calloc(1, sizeof(KivModel)));
    // The unused slot 0 is not counted: 60,003 floats make 20,001 slots and 20,000 vertices.
    model->vertexcount = static_cast<unsigned int>(vertices.size() / 3 - 1);
    model->vertices = static_cast<float*>(std::malloc(vertices.size() * sizeof(float)));
    std::memcpy(model->vertices, vertices.data(), vertices.size() * sizeof(float));
    // The division drops a remainder: 20,000 vertices give 6,666 triangles, and the last two
    // vertices belong to none.
    model->trianglecount = model->vertexcount / 3;
    model->triangles = static_cast<KivTriangle*>(std::calloc(model->trianglecount + 1, sizeof(KivTriangle)));
    for (unsigned int t = 0; t < model->trianglecount; ++t) {
        for (unsigned int c = 0; c < 3; ++c) {
            // Triangle 0 takes vertices 1, 2, 3 and triangle 1 takes 4, 5, 6, so no two triangles
            // share an index before welding.
            model->triangles[t].vertexindices[c] = 3 * t + c + 1;
            // Normal indices equal vertex indices, which fits the one normal per vertex that
            // texcoordsSphereMap adds.
            model->triangles[t].normalindices[c] = 3 * t + c + 1;
        }
    }
    KivGroup* group = static_cast<KivGroup*>(std::calloc(1, sizeof(KivGroup)));
    // Seven letters and the terminator.
    group->name = static_cast<char*>(std::calloc(8, 1));
    std::strcpy(group->name, "default");
    group->trianglecount = model->trianglecount;
    group->triangles = static_cast<unsigned int*>(std::calloc(model->trianglecount + 1, sizeof(unsigned int)));
    for (unsigned int t = 0; t < model->trianglecount; ++t) {
        group->triangles[t] = t;
    }
    model->groups = group;
    model->groupcount = 1;
    return model;
}

void weldOnce(benchmark::State& state, const std::vector<float>& vertices) {
    for (auto _ : state) {
        state.PauseTiming();
        // Welding changes the model, so each iteration needs an unwelded one.
        KivModel* model = makeModel(vertices);
        state.ResumeTiming();
        kivWeldVertices(model, EPSILON);
        benchmark::DoNotOptimize(model->vertexcount);
        state.PauseTiming();
        // After welding, vertexcount is the number of vertices left. The counter is assigned, not
        // summed, so it shows the last iteration's value.
        state.counters["distinct"] = model->vertexcount;
        kivDeleteModel(model);
        state.ResumeTiming();
    }
}

void weldHalfDuplicates(benchmark::State& state) {
    const unsigned int count = static_cast<unsigned int>(state.range(0));
    weldOnce(state, makeVertices(count, count / 2, 0.0f));
}

void weldRepeated(benchmark::State& state) {
    // At 3,000,000 vertices each position occurs six times.
    weldOnce(state, makeVertices(static_cast<unsigned int>(state.range(0)), 500000, 0.0f));
}

void weldJittered(benchmark::State& state) {
    weldOnce(state, makeVertices(static_cast<unsigned int>(state.range(0)), 500000, EPSILON / 4));
}

// Every vector against every representative collected before it.
void weldPlainScan(benchmark::State& state) {
    const unsigned int count = static_cast<unsigned int>(state.range(0));
    const std::vector<float> input = makeVertices(count, count / 2, 0.0f);
    for (auto _ : state) {
        state.PauseTiming();
        // The scan overwrites its input, so each iteration starts from a fresh copy.
        std::vector<float> vectors = input;
        // Room for the worst case, in which no two vectors match.
        std::vector<float> distinct(vectors.size());
        state.ResumeTiming();
        unsigned int distinctcount = 0;
        for (unsigned int i = 1; i <= count; ++i) {
            float* v = &vectors[3 * static_cast<size_t>(i)];
            unsigned int number = 0;
            // Stops at the first match; number stays 0 when there is none, as representatives
            // count from 1.
            for (unsigned int j = 1; j <= distinctcount && number == 0; ++j) {
                if (kivWithinTolerance(v, &distinct[3 * static_cast<size_t>(j)], EPSILON)) {
                    number = j;
                }
            }
            if (number == 0) {
                number = ++distinctcount;
                std::memcpy(&distinct[3 * static_cast<size_t>(number)], v, 3 * sizeof(float));
            }
            // Stores the representative's number in the vector's first component; a float holds
            // integers of this size exactly.
            v[0] = static_cast<float>(number);
        }
        benchmark::DoNotOptimize(distinctcount);
        state.counters["distinct"] = distinctcount;
    }
}

void texcoordsPlanar(benchmark::State& state) {
    KivModel* model = makeModel(makeVertices(static_cast<unsigned int>(state.range(0)), 500000, 0.0f));
    for (auto _ : state) {
        kivPlanarTexCoords(model);
        benchmark::DoNotOptimize(model->texcoords);
    }
    kivDeleteModel(model);
}

void texcoordsSphereMap(benchmark::State& state) {
    KivModel* model = makeModel(makeVertices(static_cast<unsigned int>(state.range(0)), 500000, 0.0f));
    // Normals in every direction: the positions themselves, made unit.
    model->normalcount = model->vertexcount;
    model->normals =
        static_cast<float*>(std::malloc(3 * (static_cast<size_t>(model->normalcount) + 1) * sizeof(float)));
    std::memcpy(model->normals, model->vertices, 3 * (static_cast<size_t>(model->normalcount) + 1) * sizeof(float));
    // Starts at 1 because slot 0 is the zero vector, which has no direction.
    for (unsigned int k = 1; k <= model->normalcount; ++k) {
        kivMakeUnit(&model->normals[3 * static_cast<size_t>(k)]);
    }
    for (auto _ : state) {
        kivSphereMapTexCoords(model);
        benchmark::DoNotOptimize(model->texcoords);
    }
    kivDeleteModel(model);
}

}  // namespace

BENCHMARK(weldHalfDuplicates)->Name("weld/half_duplicates")->Arg(20000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(weldRepeated)->Name("weld/repeated")->Arg(3000000)->Unit(benchmark::kMillisecond);
BENCHMARK(weldJittered)->Name("weld/jittered")->Arg(3000000)->Unit(benchmark::kMillisecond);
// Only the small size: 1,000,000 vertices would take about 2,500 times as many comparisons as
// 20,000.
BENCHMARK(weldPlainScan)->Name("weld/plain_scan")->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(texcoordsPlanar)->Name("texcoords/planar")->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(texcoordsSphereMap)->Name("texcoords/sphere_map")->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
