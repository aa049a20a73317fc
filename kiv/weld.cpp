// Vertex welding: vectors that agree within a tolerance on every axis are
// merged into the first of them in array order (its representative), and the
// triangles are renumbered into the list of representatives.
//
// The result is that of comparing every vector, in order, with every
// representative collected before it and taking the lowest-numbered match.
// That scan is quadratic; the same answers come from a hash grid of cells a
// little larger than epsilon, where every representative within epsilon of a
// vector lies in the vector's cell or one of its 26 neighbours, each
// candidate being confirmed with kivWithinTolerance itself.
#include "kiv/kiv.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// How a vector's number is left in the storage of its x component.
enum NumberForm {
    NUMBER_AS_FLOAT,    // the value as a float: exact up to 2^24
    NUMBER_AS_INTEGER,  // the 32 bits of an unsigned int: exact for every count
};

void storeNumber(float* vector, unsigned int number, NumberForm form)
{
    if (form == NUMBER_AS_FLOAT) {
        vector[0] = static_cast<float>(number);
    } else {
        std::memcpy(vector, &number, sizeof number);
    }
}

unsigned int integerNumber(const float* vector)
{
    unsigned int number;
    std::memcpy(&number, vector, sizeof number);
    return number;
}

uint32_t floatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

uint64_t mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

bool finiteVector(const float* v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// Cell indices. The cell size is h = epsilon * (1 + 1/256), computed exactly
// in double, and a coordinate's index is floor(c / h) while |c / h| <= 2^43.
// Two floats whose exact difference is below epsilon differ by less than
// 1 - 2^-9 in c / h, and the rounded quotients err by at most 2^-10 each, so
// their indices differ by at most one. (A float difference below epsilon
// implies an exact one below epsilon, since rounding is monotone and epsilon
// is a float.) Beyond 2^43 the neighbouring floats of c lie more than epsilon
// away, so only c itself can match; such a coordinate gets an index of its
// own, derived from its bits and far from every ordinary index.
constexpr double ORDINARY_LIMIT = 8796093022208.0;  // 2^43
constexpr long long OWN_INDEX_BASE = 1LL << 50;

long long cellIndex(float c, double cellsize)
{
    const double q = static_cast<double>(c) / cellsize;
    if (q >= -ORDINARY_LIMIT && q <= ORDINARY_LIMIT) {
        return static_cast<long long>(std::floor(q));
    }
    return OWN_INDEX_BASE + static_cast<long long>(floatBits(c));
}

// An occupied cell: its newest representative, the head of a list through
// Search::next that runs down to the oldest (head 0 marks a free slot), and
// high bits of the cell's hash. The cell's indices are not kept: they are
// those of its head's coordinates. At most eight representatives share a
// cell, since two in the same half-cell lie within epsilon on every axis.
struct CellSlot {
    unsigned int head;
    uint32_t check;
};

struct Search {
    const float* distinct;  // the result array, representatives at 1..count
    float epsilon;
    double cellsize;
    CellSlot* cells;
    size_t cellmask;
    size_t cellsused;
    unsigned int* next;  // next older representative in the same cell, 0 ends
};

struct CellKey {
    long long x, y, z;
};

CellKey cellOf(const Search& search, const float* v)
{
    return CellKey{cellIndex(v[0], search.cellsize), cellIndex(v[1], search.cellsize),
                   cellIndex(v[2], search.cellsize)};
}

uint64_t cellHash(const CellKey& key)
{
    return mix(static_cast<uint64_t>(key.x) * 0x9e3779b97f4a7c15ULL ^
               static_cast<uint64_t>(key.y) * 0xc2b2ae3d27d4eb4fULL ^
               static_cast<uint64_t>(key.z) * 0x165667b19e3779f9ULL);
}

const float* representative(const Search& search, unsigned int r)
{
    return &search.distinct[3 * static_cast<size_t>(r)];
}

// The slot of the cell `key`, or the free slot where it would go.
CellSlot* findCell(const Search& search, const CellKey& key)
{
    const uint64_t hash = cellHash(key);
    const uint32_t check = static_cast<uint32_t>(hash >> 32);
    for (size_t i = hash & search.cellmask;; i = (i + 1) & search.cellmask) {
        CellSlot& slot = search.cells[i];
        if (slot.head == 0) {
            return &slot;
        }
        if (slot.check == check) {
            const CellKey found = cellOf(search, representative(search, slot.head));
            if (found.x == key.x && found.y == key.y && found.z == key.z) {
                return &slot;
            }
        }
    }
}

void growCells(Search& search)
{
    const size_t oldsize = search.cellmask + 1;
    CellSlot* old = search.cells;
    search.cellmask = 2 * oldsize - 1;
    search.cells = static_cast<CellSlot*>(std::calloc(2 * oldsize, sizeof(CellSlot)));
    for (size_t i = 0; i < oldsize; ++i) {
        if (old[i].head != 0) {
            *findCell(search, cellOf(search, representative(search, old[i].head))) = old[i];
        }
    }
    std::free(old);
}

bool sameBits(const float* u, const float* v)
{
    return floatBits(u[0]) == floatBits(v[0]) && floatBits(u[1]) == floatBits(v[1]) &&
           floatBits(u[2]) == floatBits(v[2]);
}

// The lowest-numbered representative within epsilon of the finite vector v,
// or 0.
unsigned int lowestMatch(const Search& search, const float* v)
{
    const CellKey key = cellOf(search, v);

    // A representative at exactly v's coordinates is the answer: v compares
    // with every older representative just as that one did when it found no
    // match, and it matches itself. Repeated positions end here.
    for (unsigned int r = findCell(search, key)->head; r != 0; r = search.next[r]) {
        if (sameBits(v, representative(search, r))) {
            return r;
        }
    }

    unsigned int best = 0;
    for (long long dx = -1; dx <= 1; ++dx) {
        for (long long dy = -1; dy <= 1; ++dy) {
            for (long long dz = -1; dz <= 1; ++dz) {
                const CellKey near{key.x + dx, key.y + dy, key.z + dz};
                for (unsigned int r = findCell(search, near)->head; r != 0; r = search.next[r]) {
                    if ((best == 0 || r < best) && kivWithinTolerance(v, representative(search, r), search.epsilon)) {
                        best = r;
                    }
                }
            }
        }
    }
    return best;
}

void addRepresentative(Search& search, unsigned int r)
{
    if ((search.cellsused + 1) * 2 > search.cellmask + 1) {
        growCells(search);
    }
    const CellKey key = cellOf(search, representative(search, r));
    CellSlot* cell = findCell(search, key);
    if (cell->head == 0) {
        cell->check = static_cast<uint32_t>(cellHash(key) >> 32);
        ++search.cellsused;
    }
    search.next[r] = cell->head;
    cell->head = r;
}

void copyVector(float* to, const float* from)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

// The reference: each vector against every representative so far.
unsigned int plainScan(float* vectors, unsigned int count, float epsilon, float* distinct, NumberForm form)
{
    unsigned int distinctcount = 0;
    for (unsigned int i = 1; i <= count; ++i) {
        float* v = &vectors[3 * static_cast<size_t>(i)];
        unsigned int number = 0;
        for (unsigned int j = 1; j <= distinctcount; ++j) {
            if (kivWithinTolerance(v, &distinct[3 * static_cast<size_t>(j)], epsilon)) {
                number = j;
                break;
            }
        }
        if (number == 0) {
            number = ++distinctcount;
            copyVector(&distinct[3 * static_cast<size_t>(number)], v);
        }
        storeNumber(v, number, form);
    }
    return distinctcount;
}

unsigned int gridSearch(float* vectors, unsigned int count, float epsilon, float* distinct, NumberForm form)
{
    Search search;
    search.distinct = distinct;
    search.epsilon = epsilon;
    search.cellsize = static_cast<double>(epsilon) * (1.0 + 1.0 / 256.0);
    search.cellmask = 1023;
    search.cellsused = 0;
    search.cells = static_cast<CellSlot*>(std::calloc(search.cellmask + 1, sizeof(CellSlot)));
    search.next = static_cast<unsigned int*>(std::calloc(static_cast<size_t>(count) + 1, sizeof(unsigned int)));

    unsigned int distinctcount = 0;
    for (unsigned int i = 1; i <= count; ++i) {
        float* v = &vectors[3 * static_cast<size_t>(i)];
        // A vector with an infinite or NaN coordinate has a NaN or infinite
        // difference with every vector on that axis: it never matches, and
        // nothing later matches it, so it stays out of the grid.
        const bool finite = finiteVector(v);
        unsigned int number = finite ? lowestMatch(search, v) : 0;
        if (number == 0) {
            number = ++distinctcount;
            copyVector(&distinct[3 * static_cast<size_t>(number)], v);
            if (finite) {
                addRepresentative(search, number);
            }
        }
        storeNumber(v, number, form);
    }

    std::free(search.cells);
    std::free(search.next);
    return distinctcount;
}

// Collects the distinct vectors of vectors[1..*vectorcount] into a new array
// of *vectorcount + 1 slots, stores each input's number in its x component in
// the given form, and sets *vectorcount to the distinct count.
float* collectDistinct(float* vectors, unsigned int* vectorcount, float epsilon, NumberForm form)
{
    const unsigned int count = *vectorcount;
    float* distinct = static_cast<float*>(std::calloc(3 * (static_cast<size_t>(count) + 1), sizeof(float)));
    unsigned int distinctcount;
    if (!(epsilon > 0.0f)) {
        // Zero, negative or NaN: no magnitude is below it, every vector stays.
        for (unsigned int i = 1; i <= count; ++i) {
            copyVector(&distinct[3 * static_cast<size_t>(i)], &vectors[3 * static_cast<size_t>(i)]);
            storeNumber(&vectors[3 * static_cast<size_t>(i)], i, form);
        }
        distinctcount = count;
    } else if (std::isinf(epsilon)) {
        // No cell size; every finite difference matches.
        distinctcount = plainScan(vectors, count, epsilon, distinct, form);
    } else {
        distinctcount = gridSearch(vectors, count, epsilon, distinct, form);
    }
    *vectorcount = distinctcount;
    return distinct;
}

}  // namespace

bool kivWithinTolerance(const float* u, const float* v, float epsilon)
{
    return kivMagnitude(u[0] - v[0]) < epsilon && kivMagnitude(u[1] - v[1]) < epsilon &&
           kivMagnitude(u[2] - v[2]) < epsilon;
}

float* kivUniqueVectors(float* vectors, unsigned int* vectorcount, float epsilon)
{
    return collectDistinct(vectors, vectorcount, epsilon, NUMBER_AS_FLOAT);
}

void kivWeldVertices(KivModel* model, float epsilon)
{
    const unsigned int oldcount = model->vertexcount;
    unsigned int count = oldcount;
    // The numbers travel as integers, so models beyond 2^24 vertices are
    // renumbered exactly too.
    float* distinct = collectDistinct(model->vertices, &count, epsilon, NUMBER_AS_INTEGER);

    // Indices outside 1..vertexcount name no vertex; they are left as they are.
    for (unsigned int t = 0; t < model->trianglecount; ++t) {
        unsigned int* corners = model->triangles[t].vertexindices;
        for (int k = 0; k < 3; ++k) {
            if (corners[k] >= 1 && corners[k] <= oldcount) {
                corners[k] = integerNumber(&model->vertices[3 * static_cast<size_t>(corners[k])]);
            }
        }
    }

    std::free(model->vertices);
    model->vertexcount = count;
    model->vertices = static_cast<float*>(std::malloc(3 * (static_cast<size_t>(count) + 1) * sizeof(float)));
    model->vertices[0] = model->vertices[1] = model->vertices[2] = 0.0f;
    std::memcpy(&model->vertices[3], &distinct[3], 3 * static_cast<size_t>(count) * sizeof(float));
    std::free(distinct);
}
