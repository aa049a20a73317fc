// Vertex welding: vectors that agree within a tolerance on every axis are
// merged into the first of them in array order (its representative), and the
// triangles are renumbered into the list of representatives.
//
// The result is that of comparing every vector, in order, with every
// representative collected before it and taking the lowest-numbered match.
// That scan is quadratic; the same answers come from a hash grid whose cells
// are more than twice epsilon wide. Every representative is entered, when it
// is collected, in each of the (at most eight) cells a vector within epsilon
// of it may lie in, so a vector looks only into its own cell, each candidate
// being confirmed with the tolerance test itself.
#include "kiv/kiv.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "allocate.h"
#include "compiler.h"

namespace {

using kiv::internal::ALLOCATE_LARGE;
using kiv::internal::ALLOCATE_ZEROED;
using kiv::internal::allocateOrExit;

// How a vector's number is left in the storage of its x component.
enum NumberForm {
    NUMBER_AS_FLOAT,    // the value as a float: exact up to 2^24
    NUMBER_AS_INTEGER,  // the 32 bits of an unsigned int: exact for every count
};

void storeNumber(float* vector, unsigned int number, NumberForm form) {
    if (form == NUMBER_AS_FLOAT) {
        vector[0] = static_cast<float>(number);
    } else {
        std::memcpy(vector, &number, sizeof number);
    }
}

unsigned int integerNumber(const float* vector) {
    unsigned int number;
    std::memcpy(&number, vector, sizeof number);
    return number;
}

uint32_t floatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

bool sameBits(const float* u, const float* v) {
    return floatBits(u[0]) == floatBits(v[0]) && floatBits(u[1]) == floatBits(v[1]) &&
           floatBits(u[2]) == floatBits(v[2]);
}

bool finiteVector(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// kivWithinTolerance, inline for the grid's candidates: |d| < epsilon gives
// the same answer with fabs as with kivMagnitude for every d, -0 and NaN
// included.
bool withinTolerance(const float* u, const float* v, float epsilon) {
    return std::fabs(u[0] - v[0]) < epsilon && std::fabs(u[1] - v[1]) < epsilon && std::fabs(u[2] - v[2]) < epsilon;
}

void copyVector(float* to, const float* from) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

uint64_t mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// Cell indices. The cell width H is a power of two above
// 2 * epsilon * (1 + 1/256), so that c / H is exact in double for every
// float c, and a coordinate's index is floor(c / H) while |c / H| <= 2^42.
// A float difference below epsilon implies an exact one below epsilon
// (rounding is monotone and epsilon is a float), so on each axis a match of
// c lies in c's own cell or, when c is within epsilon of a border, in the
// cell across that border; never across both, the cell being wider than
// 2 epsilon. That makes at most eight cells. The relation is symmetric: c
// lies in the cell of a match m on that axis or in the cell across a border
// that m is within epsilon of, since c lies across it; so the cells found
// for m are all the cells in which a match of m may lie. Beyond 2^42 the
// floats next to c lie more than epsilon away, so only c itself can match;
// such a coordinate gets a cell of its own, indexed from its bits far from
// every ordinary index.
constexpr double ORDINARY_LIMIT = 4398046511104.0;  // 2^42
constexpr long long OWN_INDEX_BASE = 1LL << 50;

// 1 / H. The narrowest width puts most coordinates within epsilon of a
// border, so that a representative goes into several cells; wider cells
// spare those, and pay off while they hold few vectors. `spacing` is the
// edge of the cube each vector would have in the bounding box: the width
// grows, up to eight times the narrowest, while it stays within twice that,
// a cell then holding eight vectors or fewer on average.
double inverseCellWidth(float epsilon, double spacing) {
    int exponent;
    std::frexp(2.0 * static_cast<double>(epsilon) * (1.0 + 1.0 / 256.0), &exponent);
    for (int wider = 0; wider < 3 && std::ldexp(1.0, exponent + 1) <= 2.0 * spacing; ++wider) {
        ++exponent;
    }
    return std::ldexp(1.0, -exponent);
}

// The edge of the cube each vector of vectors[1..count] would have in the
// bounding box of the finite ones; 0 for a flat box.
double meanSpacing(const float* vectors, unsigned int count) {
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (unsigned int i = 1; i <= count; ++i) {
        const float* v = &vectors[3 * static_cast<size_t>(i)];
        if (finiteVector(v)) {
            for (int a = 0; a < 3; ++a) {
                low[a] = v[a] < low[a] ? v[a] : low[a];
                high[a] = v[a] > high[a] ? v[a] : high[a];
            }
        }
    }
    if (!(high[0] > low[0] && high[1] > low[1] && high[2] > low[2])) {
        return 0.0;
    }
    return std::cbrt((high[0] - low[0]) * (high[1] - low[1]) * (high[2] - low[2]) / count);
}

// The cell of coordinate c, and the cells a match of c may lie in, its own
// first.
struct AxisCells {
    long long own;
    long long candidates[2];
    int count;
};

// floor(q) for |q| <= 2^42: the truncation, one lower when it rounded a
// negative q up. Both steps are exact there, and it spares the library call
// that floor is without SSE4.1.
long long floorIndex(double q) {
    const long long t = static_cast<long long>(q);
    return static_cast<double>(t) > q ? t - 1 : t;
}

// `reach` is epsilon / H plus a margin far above the rounding of the
// distances to the borders (below 2^-52), so no neighbour within reach is
// missed.
AxisCells axisCells(float c, double inversewidth, double reach) {
    const double q = static_cast<double>(c) * inversewidth;
    if (q >= -ORDINARY_LIMIT && q <= ORDINARY_LIMIT) {
        const long long own = floorIndex(q);
        const double cell = static_cast<double>(own);
        if (cell + 1.0 - q < reach) {
            return AxisCells{own, {own, own + 1}, 2};
        }
        if (q - cell < reach) {
            return AxisCells{own, {own, own - 1}, 2};
        }
        return AxisCells{own, {own, own}, 1};
    }
    const long long own = OWN_INDEX_BASE + static_cast<long long>(floatBits(c));
    return AxisCells{own, {own, own}, 1};
}

long long cellIndex(float c, double inversewidth) {
    const double q = static_cast<double>(c) * inversewidth;
    if (q >= -ORDINARY_LIMIT && q <= ORDINARY_LIMIT) {
        return floorIndex(q);
    }
    return OWN_INDEX_BASE + static_cast<long long>(floatBits(c));
}

struct CellKey {
    long long x, y, z;
};

bool sameCell(const CellKey& a, const CellKey& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

uint64_t cellHash(const CellKey& key) {
    return mix(static_cast<uint64_t>(key.x) * 0x9e3779b97f4a7c15ULL ^
               static_cast<uint64_t>(key.y) * 0xc2b2ae3d27d4eb4fULL ^
               static_cast<uint64_t>(key.z) * 0x165667b19e3779f9ULL);
}

// An occupied cell: its newest representative (head 0 marks a free slot),
// with a copy of the head's coordinates so that the common cell of one
// representative answers without a look into the result array. The head may
// lie in a neighbouring cell; `link` holds in its top six bits, two per axis
// from x up, where this cell lies from the head's own cell (0 the same index,
// 1 the next higher, 2 the next lower), which with the head's coordinates
// names the cell; the next 23 bits hold the top bits of the cell's hash, so
// that a probe passes over most other cells without working theirs out; the
// low 35 bits hold the entry of the next older representative entered here,
// 0 when there is none (a representative is entered at most eight times, so
// there are fewer than 2^35 entries).
struct CellSlot {
    float position[3];
    unsigned int head;
    uint64_t link;
};

constexpr int SIDE_SHIFT = 58;
constexpr int TAG_SHIFT = 35;
constexpr uint64_t OLDER_MASK = (uint64_t{1} << TAG_SHIFT) - 1;
constexpr uint64_t TAG_MASK = ((uint64_t{1} << SIDE_SHIFT) - 1) & ~OLDER_MASK;

// The tag bits of a cell with hash `hash`, in their place in `link`.
uint64_t hashTag(uint64_t hash) { return hash >> (64 - (SIDE_SHIFT - TAG_SHIFT)) << TAG_SHIFT; }

bool tagMatches(const CellSlot& slot, uint64_t tag) { return (slot.link & TAG_MASK) == tag; }

// A representative entered in a cell below its head, and the next older one.
struct Entry {
    uint64_t older;
    unsigned int representative;
};

struct Search {
    const float* distinct;  // the result array, representatives at 1..count
    float epsilon;
    double inversewidth;
    double reach;     // epsilon / H with a margin
    CellSlot* cells;  // open addressing, at most half full
    void* cellblock;  // the block the cells lie in, for free
    size_t cellmask;
    size_t cellsused;
    // The lists below the heads, newest first; entry 0 is unused. Every
    // representative in a cell's list is newer, so higher-numbered, than the
    // ones after it.
    Entry* entries;
    size_t entrycount;
    size_t entrycapacity;
    const char* function;  // the operation asked for, for a failure's message
};

long long sideIndex(long long own, unsigned int side) { return side == 1 ? own + 1 : side == 2 ? own - 1 : own; }

unsigned int sideOf(long long cell, long long own) { return cell == own ? 0 : cell > own ? 1 : 2; }

CellKey slotCell(const Search& search, const CellSlot& slot) {
    const unsigned int sides = static_cast<unsigned int>(slot.link >> SIDE_SHIFT);
    return CellKey{sideIndex(cellIndex(slot.position[0], search.inversewidth), sides & 3),
                   sideIndex(cellIndex(slot.position[1], search.inversewidth), sides >> 2 & 3),
                   sideIndex(cellIndex(slot.position[2], search.inversewidth), sides >> 4 & 3)};
}

CellKey cellOf(const Search& search, const float* v) {
    return CellKey{cellIndex(v[0], search.inversewidth), cellIndex(v[1], search.inversewidth),
                   cellIndex(v[2], search.inversewidth)};
}

const float* representative(const Search& search, unsigned int r) {
    return &search.distinct[3 * static_cast<size_t>(r)];
}

// The slot of the cell `key` with hash `hash`, or the free slot where it
// would go.
CellSlot* findCell(const Search& search, const CellKey& key, uint64_t hash) {
    const uint64_t tag = hashTag(hash);
    for (size_t i = hash & search.cellmask;; i = (i + 1) & search.cellmask) {
        CellSlot& slot = search.cells[i];
        if (slot.head == 0 || (tagMatches(slot, tag) && sameCell(slotCell(search, slot), key))) {
            return &slot;
        }
    }
}

void prefetchSlot(const CellSlot* slot) {
    kiv::internal::prefetch(slot);
    kiv::internal::prefetch(reinterpret_cast<const char*>(slot) + sizeof(CellSlot) - 1);
}

// A zeroed table of `count` cells. It is read at random, so a large one
// begins on a huge page: all of it then lies in the huge pages the
// allocator asks for (a block's first and last stretches would keep small
// pages, and the lookups there miss in the TLB on top of the cache).
void allocateCells(Search& search, size_t count) {
    const size_t bytes = count * sizeof(CellSlot);
    const size_t slack = bytes < kiv::internal::HUGE_PAGE_BYTES ? 0 : kiv::internal::HUGE_PAGE_BYTES;
    search.cellblock =
        allocateOrExit(bytes + slack, 1, ALLOCATE_ZEROED | ALLOCATE_LARGE, search.function, "the weld's cell table");
    const uintptr_t start = reinterpret_cast<uintptr_t>(search.cellblock);
    search.cells = reinterpret_cast<CellSlot*>(slack ? (start + slack - 1) & ~(uintptr_t{slack} - 1) : start);
    search.cellmask = count - 1;
}

void growCells(Search& search) {
    CellSlot* old = search.cells;
    void* oldblock = search.cellblock;
    const size_t oldsize = search.cellmask + 1;
    allocateCells(search, 2 * oldsize);
    // Each cell is worked out once, AHEAD slots early, when its new slot is
    // asked for; the ring keeps it until the slot is moved.
    constexpr size_t AHEAD = 16;
    CellKey keys[AHEAD];
    uint64_t hashes[AHEAD];
    auto prepare = [&](size_t i) {
        if (old[i].head != 0) {
            keys[i % AHEAD] = slotCell(search, old[i]);
            hashes[i % AHEAD] = cellHash(keys[i % AHEAD]);
            prefetchSlot(&search.cells[hashes[i % AHEAD] & search.cellmask]);
        }
    };
    for (size_t i = 0; i < oldsize && i < AHEAD; ++i) {
        prepare(i);
    }
    for (size_t i = 0; i < oldsize; ++i) {
        if (old[i].head != 0) {
            *findCell(search, keys[i % AHEAD], hashes[i % AHEAD]) = old[i];
        }
        if (i + AHEAD < oldsize) {
            prepare(i + AHEAD);
        }
    }
    std::free(oldblock);
}

// The lowest-numbered representative within epsilon of the finite vector v,
// or 0. `key` and `hash` name v's own cell, where every such representative
// has been entered.
unsigned int lowestMatch(const Search& search, const float* v, const CellKey& key, uint64_t hash) {
    // A representative at exactly v's coordinates is the answer: v compares
    // with every lower-numbered representative just as that one did when it
    // found no match, and it matches itself. A slot whose head has v's bits
    // and lies in the head's own cell is therefore v's own cell with the
    // answer, known without working out the slot's cell. Repeated positions
    // end here.
    const uint64_t tag = hashTag(hash);
    const CellSlot* cell;
    for (size_t i = hash & search.cellmask;; i = (i + 1) & search.cellmask) {
        cell = &search.cells[i];
        if (cell->head == 0) {
            return 0;
        }
        if (!tagMatches(*cell, tag)) {
            continue;
        }
        if (cell->link >> SIDE_SHIFT == 0 && sameBits(v, cell->position)) {
            return cell->head;
        }
        if (sameCell(slotCell(search, *cell), key)) {
            break;
        }
    }
    // The list runs from higher numbers to lower, so the last match is the
    // lowest.
    unsigned int best = withinTolerance(v, cell->position, search.epsilon) ? cell->head : 0;
    for (uint64_t e = cell->link & OLDER_MASK; e != 0; e = search.entries[e].older) {
        const unsigned int r = search.entries[e].representative;
        const float* u = representative(search, r);
        if (sameBits(v, u)) {
            return r;
        }
        if (withinTolerance(v, u, search.epsilon)) {
            best = r;
        }
    }
    return best;
}

uint64_t pushEntry(Search& search, unsigned int r, uint64_t older) {
    if (search.entrycount + 1 == search.entrycapacity) {
        search.entrycapacity *= 2;
        search.entries = static_cast<Entry*>(kiv::internal::resizeOrExit(
            search.entries, search.entrycapacity, sizeof(Entry), search.function, "the weld's cell lists"));
    }
    const size_t e = ++search.entrycount;
    search.entries[e] = Entry{older, r};
    return e;
}

// Enters the finite representative r in every cell where a vector within
// epsilon of it may lie, in front of the older ones there.
void addRepresentative(Search& search, unsigned int r) {
    const float* v = representative(search, r);
    const AxisCells ax = axisCells(v[0], search.inversewidth, search.reach);
    const AxisCells ay = axisCells(v[1], search.inversewidth, search.reach);
    const AxisCells az = axisCells(v[2], search.inversewidth, search.reach);
    for (int i = 0; i < ax.count; ++i) {
        for (int j = 0; j < ay.count; ++j) {
            for (int k = 0; k < az.count; ++k) {
                if ((search.cellsused + 1) * 2 > search.cellmask + 1) {
                    growCells(search);
                }
                const CellKey key{ax.candidates[i], ay.candidates[j], az.candidates[k]};
                const uint64_t sides = sideOf(key.x, ax.own) | sideOf(key.y, ay.own) << 2 | sideOf(key.z, az.own) << 4;
                const uint64_t hash = cellHash(key);
                CellSlot* cell = findCell(search, key, hash);
                uint64_t older = 0;
                if (cell->head == 0) {
                    ++search.cellsused;
                } else {
                    older = pushEntry(search, cell->head, cell->link & OLDER_MASK);
                }
                cell->head = r;
                copyVector(cell->position, v);
                cell->link = sides << SIDE_SHIFT | hashTag(hash) | older;
            }
        }
    }
}

// The reference: each vector against every representative so far.
unsigned int plainScan(float* vectors, unsigned int count, float epsilon, float* distinct, NumberForm form) {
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

unsigned int gridSearch(float* vectors, unsigned int count, float epsilon, float* distinct, NumberForm form,
                        const char* function) {
    Search search;
    search.function = function;
    search.distinct = distinct;
    search.epsilon = epsilon;
    search.inversewidth = inverseCellWidth(epsilon, meanSpacing(vectors, count));
    search.reach = static_cast<double>(epsilon) * search.inversewidth + 1.0 / (1ULL << 40);
    search.cellsused = 0;
    allocateCells(search, 1024);
    search.entrycount = 0;
    search.entrycapacity = 1024;
    search.entries =
        static_cast<Entry*>(allocateOrExit(search.entrycapacity, sizeof(Entry), 0, function, "the weld's cell lists"));

    // Own cells are found AHEAD vectors early, and their table slots asked
    // for then, so that the lookups do not wait on memory vector by vector.
    // A vector with an infinite or NaN coordinate has a NaN or infinite
    // difference with every vector on that axis: it never matches, and
    // nothing later matches it, so it stays out of the grid.
    constexpr unsigned int RING = 32;
    constexpr unsigned int AHEAD = 16;
    static_assert(AHEAD < RING, "the ring holds every vector ahead");
    CellKey keys[RING];
    uint64_t hashes[RING];
    bool finite[RING];
    auto prepare = [&](unsigned int i) {
        const float* v = &vectors[3 * static_cast<size_t>(i)];
        const unsigned int at = i % RING;
        finite[at] = finiteVector(v);
        if (finite[at]) {
            keys[at] = cellOf(search, v);
            hashes[at] = cellHash(keys[at]);
            prefetchSlot(&search.cells[hashes[at] & search.cellmask]);
        }
    };
    for (unsigned int i = 1; i <= count && i <= AHEAD; ++i) {
        prepare(i);
    }

    unsigned int distinctcount = 0;
    for (unsigned int i = 1; i <= count; ++i) {
        if (count - i >= AHEAD) {
            prepare(i + AHEAD);
        }
        float* v = &vectors[3 * static_cast<size_t>(i)];
        const unsigned int at = i % RING;
        unsigned int number = finite[at] ? lowestMatch(search, v, keys[at], hashes[at]) : 0;
        if (number == 0) {
            number = ++distinctcount;
            copyVector(&distinct[3 * static_cast<size_t>(number)], v);
            if (finite[at]) {
                addRepresentative(search, number);
            }
        }
        storeNumber(v, number, form);
    }

    std::free(search.cellblock);
    std::free(search.entries);
    return distinctcount;
}

// Collects the distinct vectors of vectors[1..*vectorcount] into a new array
// of *vectorcount + 1 slots, stores each input's number in its x component in
// the given form, and sets *vectorcount to the distinct count. `function`
// names the operation in the message of a failed allocation.
float* collectDistinct(float* vectors, unsigned int* vectorcount, float epsilon, NumberForm form,
                       const char* function) {
    const unsigned int count = *vectorcount;
    float* distinct = static_cast<float*>(allocateOrExit(3 * (static_cast<size_t>(count) + 1), sizeof(float),
                                                         ALLOCATE_ZEROED, function, "the distinct vectors"));
    unsigned int distinctcount;
    if (!(epsilon > 0.0f)) {
        // Zero, negative or NaN: no magnitude is below it, every vector stays.
        for (unsigned int i = 1; i <= count; ++i) {
            copyVector(&distinct[3 * static_cast<size_t>(i)], &vectors[3 * static_cast<size_t>(i)]);
            storeNumber(&vectors[3 * static_cast<size_t>(i)], i, form);
        }
        distinctcount = count;
    } else if (std::isinf(epsilon)) {
        // No cell width; every finite difference matches.
        distinctcount = plainScan(vectors, count, epsilon, distinct, form);
    } else {
        distinctcount = gridSearch(vectors, count, epsilon, distinct, form, function);
    }
    *vectorcount = distinctcount;
    return distinct;
}

}  // namespace

bool kivWithinTolerance(const float* u, const float* v, float epsilon) {
    return kivMagnitude(u[0] - v[0]) < epsilon && kivMagnitude(u[1] - v[1]) < epsilon &&
           kivMagnitude(u[2] - v[2]) < epsilon;
}

float* kivUniqueVectors(float* vectors, unsigned int* vectorcount, float epsilon) {
    return collectDistinct(vectors, vectorcount, epsilon, NUMBER_AS_FLOAT, "kivUniqueVectors");
}

void kivWeldVertices(KivModel* model, float epsilon) {
    const unsigned int oldcount = model->vertexcount;
    unsigned int count = oldcount;
    // The numbers travel as integers, so models beyond 2^24 vertices are
    // renumbered exactly too.
    float* distinct = collectDistinct(model->vertices, &count, epsilon, NUMBER_AS_INTEGER, "kivWeldVertices");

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
    model->vertices = static_cast<float*>(
        allocateOrExit(3 * (static_cast<size_t>(count) + 1), sizeof(float), 0, "kivWeldVertices", "the vertices"));
    model->vertices[0] = model->vertices[1] = model->vertices[2] = 0.0f;
    std::memcpy(&model->vertices[3], &distinct[3], 3 * static_cast<size_t>(count) * sizeof(float));
    std::free(distinct);
}
