// The OBJ reader's pipeline (obj_pipeline.h). The text is split at line
// starts where a read is between two statements whatever came before: a
// line that begins with a letter no number reader takes (or '#'), after a
// line whose last word holds no 'f' (a face keyword at a line's end reads
// its first corner from the next line). So each chunk reads alone exactly
// as the whole text reads there. A text below the size where threads pay,
// or with too few places to split, is one chunk. Then, for one chunk as for
// many:
//   1. count: each chunk counts its elements and triangles and notes its
//      plain faces; its mtllib, g and usemtl lines are deferred, with the
//      triangles counted before each;
//   2. merge, in file order: the deferred lines carried out as a pass over
//      the whole text meets them (libraries read, groups made and counted
//      by the group rule of obj_groups.h, the same failures, a chunk's own
//      failure in its place), the group of the faces after every g or
//      usemtl line decided and written beside it, the chunks' start
//      numbers summed, the arrays allocated;
//   3. fill: each task (a run of chunks) stores from its start numbers,
//      only inside its own ranges, each face in the group decided for it;
//      with several tasks, each through copies of the groups it holds
//      triangles of, whose triangle lists are its slices of the model's;
//   4. finish: the usemtl lines' materials looked up in file order (their
//      notices), every group given the material of its text, the warning
//      for dropped families.
// Where a task did not meet exactly what its chunks counted (the passes
// disagree on a malformed line), its stores may differ from those of one
// task over the whole text, and the filling runs again as that one task on
// this thread: the safety valve, through the same code. The reader's words
// are explained at the top of read_obj.cpp.
#include "obj_pipeline.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "allocate.h"
#include "error.h"
#include "kiv/kiv.h"
#include "obj_passes.h"
#include "platform.h"
#include "read_mtl.h"
#include "records.h"
#include "threads.h"

using namespace kiv::internal;

namespace {

// ---------------------------------------------------------------------------
// Threads and chunk sizes
// ---------------------------------------------------------------------------

// Texts from this size on are read in chunks. Threads pay from about 1 MB
// on, but below this they save less than 8 ms a read, and the application's
// models (4.5 MB at most) stay on the caller's thread (bench/README.md).
constexpr size_t CHUNKED_READ_BYTES = size_t{8} << 20;

// Chunks per thread, so that threads that finish early take more, and the
// least a chunk holds.
constexpr size_t CHUNKS_PER_THREAD = 8;
constexpr size_t SMALLEST_CHUNK = size_t{256} << 10;

// How far back over blanks a chunk start looks for the last word before it.
constexpr ptrdiff_t BLANK_LOOK = 4096;

// How far the search for a chunk start goes on past where the chunk would
// end before the text counts as one chunk.
constexpr size_t START_LOOK = size_t{1} << 20;

// The tests' settings, and their count of how the chunked reads went:
// reads on other threads may run at any time, so all of it is atomic.
std::atomic<size_t> testChunkBytes{0};
std::atomic<unsigned int> testThreads{0};
struct ReadsSoFar {
    std::atomic<size_t> reads, counted, filledinchunks;
};
ReadsSoFar readsSoFar = {{0}, {0}, {0}};

// One more read of a kind; relaxed, as nothing else is ordered by it.
void countIn(std::atomic<size_t>& counter) { counter.fetch_add(1, std::memory_order_relaxed); }

// KIV_THREADS when it is a positive decimal number (digits alone), else 0.
unsigned int threadsAsked() {
    const char* text = std::getenv("KIV_THREADS");
    if (!text || !*text) return 0;
    unsigned int value = 0;
    for (const char* p = text; *p; ++p) {
        if (!isDigit(static_cast<unsigned char>(*p))) return 0;
        value = value * 10 + static_cast<unsigned int>(*p - '0');
        if (value > MOST_THREADS) value = MOST_THREADS + 1;
    }
    return value > MOST_THREADS ? MOST_THREADS : value;
}

// ---------------------------------------------------------------------------
// Chunk starts
// ---------------------------------------------------------------------------

// Whether a chunk may begin at the line start p (p > text): no blank and
// nothing a number read could take there (a sign, a digit, a point, "inf",
// "nan"), and before it no word whose last 127 characters hold an 'f' (the
// one token a statement reads past a line end is a face's first corner).
bool chunkMayBeginAt(const char* text, const char* p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    const unsigned char lower = c | 0x20;
    if (c != '#' && (lower < 'a' || lower > 'z' || lower == 'i' || lower == 'n')) return false;
    const char* r = p;
    while (r > text && isBlank(static_cast<unsigned char>(r[-1])))
        if (p - --r > BLANK_LOOK) return false;
    for (size_t i = 0; i < TOKEN_LIMIT && r > text && !isBlank(static_cast<unsigned char>(r[-1])); ++i)
        if (*--r == 'f') return false;
    return true;
}

// Whether the eight bytes at p are all blanks, told from the word at once.
inline bool eightBlanks(const char* p) {
    constexpr uint64_t ones = 0x0101010101010101ULL, high = 0x8080808080808080ULL;
    const uint64_t word = load64(p);
    const uint64_t low = word & ~high;
    // Bytes from '\t' to '\r', and bytes that are ' '.
    const uint64_t control = ((low | high) - ones * '\t') & ((ones * '\r' | high) - low) & ~word;
    const uint64_t other = word ^ (ones * ' ');
    const uint64_t space = ~(((other & ~high) + ~high) | other);
    return ((control | space) & high) == high;
}

// The first byte from p on that is no blank, or `end`.
inline const char* pastBlanks(const char* p, const char* end) {
    while (end - p >= 8 && eightBlanks(p)) p += 8;
    while (p < end && isBlank(static_cast<unsigned char>(*p))) ++p;
    return p;
}

// The next line start from p on that a chunk may begin at, `end` when there
// is none, or null when none comes before `limit` (which is before `end`).
// The walk is linear in the text and quick on any: a run of blanks is
// passed over at once (no line start inside it may begin a chunk), and the
// look back from the line start after it is only taken when the run is
// short.
const char* nextChunkStart(const char* text, const char* p, const char* end, const char* limit) {
    Scanner s{text, p, end};
    if (p < end && p[-1] != '\n') skipLine(s);
    for (;;) {
        if (s.p >= end) return end;
        if (s.p >= limit) return nullptr;
        if (isBlank(static_cast<unsigned char>(*s.p))) {
            const char* run = s.p;
            s.p = pastBlanks(s.p, limit);
            if (s.p >= end) return end;
            if (s.p >= limit) return nullptr;
            if (s.p[-1] == '\n' && s.p - run <= BLANK_LOOK && chunkMayBeginAt(text, s.p)) return s.p;
        } else if (chunkMayBeginAt(text, s.p)) {
            return s.p;
        }
        skipLine(s);
    }
}

// ---------------------------------------------------------------------------
// The pipeline's records
// ---------------------------------------------------------------------------

// A group's triangles in one chunk (groups by their number in order of
// creation).
struct Share {
    unsigned int group;
    unsigned int triangles;
};

struct Chunk {
    const char* begin;
    const char* end;
    // The counting pass over the chunk alone, and its failure; `done` once
    // it has ended (set by the thread that counted it).
    std::atomic<bool> done;
    bool counted;
    KivError error;
    CountState counts;
    FaceNotes notes;
    DeferredLines lines;
    // From the merge: the chunk's start numbers, the group current at its
    // start, and where its shares lie.
    unsigned int elements[ELEMENT_KINDS], triangles;
    unsigned int startgroup;
    unsigned int startcopy;  // in a filling in several tasks: its task's copy of the start group
    size_t firstshare, shares;
};

// A run of chunks the filling pass takes on one thread.
struct FillTask {
    size_t first, last;  // chunks
    KivModel view;       // the model, its trianglecount the task's end
    GroupCopy* copies;   // the task's own groups; null: the model's
    size_t copycount;
    FillEnds ends;
    bool filled;
    KivError error;
    FillState state;
    Dropped dropped;
    size_t refused;
    const char* failedat;  // the face the task failed on
};

struct Merge;

struct Pipeline {
    KivModel* model;
    const char* text;
    const char* end;
    bool noting;  // whether the counting notes plain faces
    // The chunks: a block of them, or the one in `whole`.
    Chunk* chunks;
    size_t chunkcount;
    Chunk* block;
    std::atomic<size_t> failed;  // the first chunk or task that failed, SIZE_MAX while none
    Share* shares;
    size_t sharecount, sharecapacity;
    bool shared;  // every share found memory: the filling may go in several tasks
    // The tasks: a block of them and their copies of the groups, or the one
    // in `all`.
    FillTask* tasks;
    size_t taskcount;
    GroupCopy* copies;
    LibrariesRead libraries;  // the merge's mtllib lines, each library read once
    GroupRule rule;           // the merge's, which decides every group
    MaterialIndex materials;  // the model's, once the merge has read the libraries
    uint32_t* textmaterials;  // the material of each of the rule's texts
    Merge* merge;             // while the chunks are counted and merged
    Chunk whole;
    FillTask all;
};

void noteFailure(std::atomic<size_t>& failed, size_t index) {
    size_t seen = failed.load(std::memory_order_relaxed);
    while (index < seen && !failed.compare_exchange_weak(seen, index, std::memory_order_relaxed)) {
    }
}

// A pipeline over `text`, not yet split: its one chunk is the whole text.
void startPipeline(Pipeline& p, KivModel* model, const char* text, size_t length, bool noting) {
    p.model = model;
    p.text = text;
    p.end = text + length;
    p.noting = noting;
    p.whole.begin = pastByteOrderMark(text, length);
    p.whole.end = p.end;
    p.chunks = &p.whole;
    p.chunkcount = 1;
    p.shared = true;
}

void releasePipeline(Pipeline& p) {
    for (size_t k = 0; k < p.chunkcount; ++k) {
        releaseNotes(p.chunks[k].notes);
        releaseDeferred(p.chunks[k].lines);
    }
    std::free(p.block);
    std::free(p.shares);
    std::free(p.tasks);
    std::free(p.copies);
    std::free(p.textmaterials);
    releaseLibraries(p.libraries);
    releaseRule(p.rule);
    releaseMaterials(p.materials);
}

// The chunks: the first at the text's start, each next one at the first line
// start a chunk may begin at from `bytes` after the one before. Where there
// is no memory for them, where they would be fewer than two, or where a
// search for the next start passes START_LOOK bytes in vain (a text with so
// few places to split reads as fast in one chunk, and the search stays
// short), the text stays one chunk.
void planChunks(Pipeline& p, size_t bytes) {
    Chunk* block = nullptr;
    size_t count = 0, capacity = 0;
    const char* at = p.whole.begin;
    bool planned = true;
    while (at < p.end && planned) {
        if (!roomFor(block, count, 1, capacity, 64, "kivReadOBJ", "the chunks", nullptr)) {
            planned = false;
            break;
        }
        Chunk& chunk = block[count++];
        std::memset(static_cast<void*>(&chunk), 0, sizeof chunk);
        chunk.begin = at;
        if (count > 1) block[count - 2].end = at;
        if (static_cast<size_t>(p.end - at) <= bytes) break;
        at += bytes;
        at = nextChunkStart(p.text, at, p.end, static_cast<size_t>(p.end - at) > START_LOOK ? at + START_LOOK : p.end);
        planned = at != nullptr;
    }
    if (!planned || count < 2) {
        std::free(block);
        return;
    }
    block[count - 1].end = p.end;
    p.block = p.chunks = block;
    p.chunkcount = count;
}

// ---------------------------------------------------------------------------
// Count
// ---------------------------------------------------------------------------

void mergeReady(Pipeline& p);

// The pipeline whose merge runs on this thread: the calling thread's, which
// merges what is counted whenever it has counted a chunk itself.
thread_local const Pipeline* mergedHere = nullptr;

void countChunk(void* context, size_t index) {
    Pipeline& p = *static_cast<Pipeline*>(context);
    Chunk& chunk = p.chunks[index];
    if (index > p.failed.load(std::memory_order_relaxed)) return;
    Scanner s{p.text, chunk.begin, chunk.end};
    chunk.notes.last = chunk.begin;
    chunk.counts = CountState{};
    chunk.counted = countLines(s, chunk.counts, chunk.lines, p.noting ? &chunk.notes : nullptr, &chunk.error);
    if (!chunk.counted) noteFailure(p.failed, index);
    chunk.done.store(true, std::memory_order_release);
    if (mergedHere == &p) mergeReady(p);
}

// Every chunk counted, each on the next free thread, and merged in file
// order on the calling thread as the chunks before it are counted; after a
// chunk whose counting or merge fails, none is begun.
void countChunks(Pipeline& p, unsigned int threads) {
    p.failed.store(SIZE_MAX, std::memory_order_relaxed);
    const Pipeline* outer = mergedHere;
    mergedHere = &p;
    runOnThreads(threads, p.chunkcount, countChunk, &p);
    mergedHere = outer;
    mergeReady(p);
}

// ---------------------------------------------------------------------------
// Merge
// ---------------------------------------------------------------------------

// Whether the count of `what`, summed over the chunks, fits a 32-bit count.
bool countHolds(const KivModel* model, size_t count, const char* what, KivError* error) {
    if (count <= UINT_MAX) return true;
    setError(error, false, 0, "kivReadOBJ() failed: \"%s\" holds more than %u %s.\n", model->sourcepath, UINT_MAX,
             what);
    return false;
}

// Gives `group`, which held `base` triangles when it became current, the
// `counted` ones since (it is settled); false when its count would pass
// what a count holds.
bool settleGroup(const KivModel* model, KivGroup* group, unsigned int base, size_t counted, KivError* error) {
    size_t count = base + counted;
    if (count > UINT_MAX) {
        setError(error, false, 0, "kivReadOBJ() failed: \"%s\" holds more than %u triangles in group \"%s\".\n",
                 model->sourcepath, UINT_MAX, group->name);
        return false;
    }
    group->trianglecount = static_cast<unsigned int>(count);
    return true;
}

// After the counting merge over the whole text (`totals`, its current group
// settled): the counts checked and stored in the model, and every group's
// triangle list allocated for the triangles it counted, its count set back
// to 0 so that the filling can append.
bool finishCount(KivModel* model, const CountState& totals, KivError* error) {
    for (int k = 0; k < ELEMENT_KINDS; ++k)
        if (!countHolds(model, totals.elements[k], ELEMENTS[k].plural, error)) return false;
    if (!countHolds(model, totals.triangles, "triangles", error)) return false;
    for (int k = 0; k < ELEMENT_KINDS; ++k) model->*ELEMENTS[k].count = static_cast<unsigned int>(totals.elements[k]);
    model->trianglecount = static_cast<unsigned int>(totals.triangles);
    for (KivGroup* g = model->groups; g; g = g->next) {
        std::free(g->triangles);
        g->triangles = nullptr;
        if (g->trianglecount) {
            g->triangles = static_cast<unsigned int*>(allocateArray(g->trianglecount, sizeof(unsigned int),
                                                                    ALLOCATE_ZEROED | ALLOCATE_LARGE, "kivReadOBJ",
                                                                    "a group's triangle list", error));
            if (!g->triangles) return false;
        }
        g->trianglecapacity = g->trianglecount;
        g->trianglecount = 0;
    }
    return true;
}

// The merge's place in the text. The counting merge counts the current
// group's triangles from `groupstart` on, on top of the `groupbase` it held
// when it became current. A segment is the faces from one g or usemtl line
// to the next, across chunks: they all land in one group, written, when the
// segment ends, into the line's `decided` (null for the text's first
// segment) and into the start group of every chunk that begins inside it
// (from `firstchunk` on).
struct Merge {
    Pipeline& p;
    KivError* error;
    bool counting;  // libraries read, groups made and counted (else the groups are the model's, counted)
    KivGroup* group;
    unsigned int groupbase;
    size_t groupstart;
    size_t segment;  // the triangle number the segment's faces in the current chunk begin at
    unsigned int* decided;
    size_t firstchunk;
    CountState totals;  // of the chunks merged
    size_t next;        // the next chunk to merge
    bool failed;        // the read fails where the merge stopped, `error` filled
};

// The current group as the rule now gives it, from triangle `at` on.
bool followRule(Merge& m, size_t at) {
    KivGroup* chosen = currentGroup(m.p.rule);
    if (chosen == m.group) return true;
    if (m.counting && !settleGroup(m.p.model, m.group, m.groupbase, at - m.groupstart, m.error)) return false;
    m.group = chosen;
    m.groupbase = chosen ? chosen->trianglecount : 0;
    m.groupstart = at;
    return true;
}

bool addShare(Pipeline& p, unsigned int group, size_t triangles) {
    if (!roomFor(p.shares, p.sharecount, 1, p.sharecapacity, 256, "kivReadOBJ", "the shares", nullptr)) return false;
    p.shares[p.sharecount++] = Share{group, static_cast<unsigned int>(triangles)};
    return true;
}

// The segment's faces from m.segment to triangle `at`: their group decided
// as the rule decides a face there, their share counted.
bool closeSegment(Merge& m, size_t at) {
    if (at > m.segment) {
        if (!decideFace(m.p.rule, m.error) || !followRule(m, m.segment)) return false;
        if (!addShare(m.p, m.p.rule.current, at - m.segment)) m.p.shared = false;
    }
    m.segment = at;
    return true;
}

// The segment ends in chunk `chunk`: its group written where it belongs.
void endSegment(Merge& m, size_t chunk) {
    const unsigned int group = m.p.rule.current;
    if (m.decided) *m.decided = group;
    for (size_t k = m.firstchunk; k <= chunk; ++k) m.p.chunks[k].startgroup = group;
    m.firstchunk = chunk + 1;
}

// One deferred line carried out, `at` the triangles counted before it.
bool carryOut(Merge& m, const Chunk& chunk, DeferredLine& line, size_t at, size_t k) {
    Pipeline& p = m.p;
    // The name as the chunk's counting read it.
    const char* name = deferredName(chunk.lines, line);
    if (line.kind == DEFERRED_LIBRARY) return !m.counting || useLibrary(p.model, &p.libraries, name, m.error);
    if (!closeSegment(m, at)) return false;
    endSegment(m, k);
    m.decided = &line.decided;
    if (line.kind == DEFERRED_MATERIAL) {
        if (!materialLine(p.rule, name, m.error)) return false;
        line.text = p.rule.text;
        return true;
    }
    // A g line naming the current group's name changes nothing the rule
    // decides (a face would land in the same group).
    const KivGroup* current = currentGroup(p.rule);
    if (current && std::strcmp(current->name, name) == 0) return true;
    return groupLine(p.rule, name, m.error) && followRule(m, at);
}

// The merge of chunk k, counted: its start numbers, its deferred lines
// carried out in file order as a pass over the whole text meets them, its
// own failure in its place, its counts added. False with the error filled
// where the read fails there.
bool mergeChunk(Merge& m, size_t k) {
    Pipeline& p = m.p;
    Chunk& chunk = p.chunks[k];
    CountState& totals = m.totals;
    // Sums past 32 bits fail when the merge ends, before anything uses them.
    for (int e = 0; e < ELEMENT_KINDS; ++e) chunk.elements[e] = static_cast<unsigned int>(totals.elements[e]);
    chunk.triangles = static_cast<unsigned int>(totals.triangles);
    chunk.firstshare = p.sharecount;
    m.segment = totals.triangles;
    for (size_t i = 0; i < chunk.lines.count; ++i) {
        DeferredLine& line = chunk.lines.lines[i];
        if (!carryOut(m, chunk, line, totals.triangles + line.triangles, k)) return false;
    }
    if (!chunk.counted) {
        if (m.error) *m.error = chunk.error;
        return false;
    }
    for (int e = 0; e < ELEMENT_KINDS; ++e) totals.elements[e] += chunk.counts.elements[e];
    totals.triangles += chunk.counts.triangles;
    if (!closeSegment(m, totals.triangles)) return false;
    chunk.shares = p.sharecount - chunk.firstshare;
    return true;
}

// The chunks counted so far, from the next one to merge on, merged in file
// order. Only the calling thread merges: the libraries are read, and the
// messages sent, there.
void mergeReady(Pipeline& p) {
    if (!p.merge) return;
    Merge& m = *p.merge;
    while (!m.failed && m.next < p.chunkcount && p.chunks[m.next].done.load(std::memory_order_acquire)) {
        if (!mergeChunk(m, m.next)) {
            m.failed = true;
            noteFailure(p.failed, m.next);
            return;
        }
        ++m.next;
    }
}

// The merge about to begin, the rule started: counting (libraries read,
// groups made and counted) or, for the second pass, over the groups the
// counting made. False with `error` filled when memory runs out.
bool startMerge(Pipeline& p, Merge& m, KivError* error) {
    KivModel* model = p.model;
    if (!(m.counting ? startCountingRule(p.rule, model, error) : startSecondPassRule(p.rule, model, error)))
        return false;
    m.group = currentGroup(p.rule);
    m.groupbase = m.group ? m.group->trianglecount : 0;
    return true;
}

// After every chunk is counted and merged: the last segment ended, and the
// counting merge's counts checked and stored. False with `error` filled as
// the read fails.
bool finishMerge(Merge& m) {
    Pipeline& p = m.p;
    if (m.failed) return false;
    endSegment(m, p.chunkcount - 1);
    if (!m.counting) return true;
    return settleGroup(p.model, m.group, m.groupbase, m.totals.triangles - m.groupstart, m.error) &&
           finishCount(p.model, m.totals, m.error);
}

// The chunks counted on up to `threads` threads and merged.
bool countAndMerge(Pipeline& p, bool counting, unsigned int threads, KivError* error) {
    Merge m{p, error, counting, nullptr, 0, 0, 0, nullptr, 0, CountState{}, 0, false};
    if (!startMerge(p, m, error)) return false;
    p.merge = &m;
    countChunks(p, threads);
    p.merge = nullptr;
    return finishMerge(m);
}

// ---------------------------------------------------------------------------
// Fill
// ---------------------------------------------------------------------------

// The task's chunks filled, from their start numbers, each chunk's faces
// from its start group on.
void fillTask(Pipeline& p, FillTask& task) {
    const Chunk& first = p.chunks[task.first];
    Scanner s{p.text, first.begin, first.end};
    Filling f = startFilling(&task.view, &s, &task.error, FillGroups{p.rule.entries, task.copies});
    for (int k = 0; k < ELEMENT_KINDS; ++k) f.state.elements[k] = first.elements[k];
    f.state.triangles = first.triangles;
    f.ends = task.ends;
    bool filled = true;
    for (size_t k = task.first; k < task.last && filled; ++k) {
        const Chunk& chunk = p.chunks[k];
        s = Scanner{p.text, chunk.begin, chunk.end};
        NoteReader notes = readNotes(chunk.notes, chunk.begin);
        f.state.group = fillGroup(f.groups, chunk.startgroup, chunk.startcopy);
        f.next = chunk.lines.lines;
        f.last = chunk.lines.lines + chunk.lines.count;
        filled = fillLines(f, s, notes);
    }
    task.filled = filled;
    task.state = f.state;
    task.dropped = f.dropped;
    task.refused = f.refused;
    task.failedat = f.faceat;
}

void fillTaskAt(void* context, size_t index) {
    Pipeline& p = *static_cast<Pipeline*>(context);
    if (index > p.failed.load(std::memory_order_relaxed)) return;
    FillTask& task = p.tasks[index];
    fillTask(p, task);
    if (!task.filled) noteFailure(p.failed, index);
}

// The one task over the whole text, into the model's own groups.
FillTask& taskOfAll(Pipeline& p) {
    FillTask& task = p.all;
    task.first = 0;
    task.last = p.chunkcount;
    task.view = *p.model;
    task.copies = nullptr;
    task.ends = modelEnds(p.model);
    return task;
}

// Where a group's triangles of the tasks made so far end in its list, and
// its copy in the task being made.
struct GroupSlice {
    size_t used;
    unsigned int copy;
};

// A task a chunk, each with its own copies of the groups its chunks hold
// triangles of (one a share at most), each copy's triangle list the task's
// slice of the group's list, as long as the task's chunks counted for it;
// every deferred line and chunk start of the task given its copy. False
// when there is no memory for them.
bool makeTasks(Pipeline& p) {
    KivModel* model = p.model;
    const size_t taskcount = p.chunkcount;
    p.tasks = static_cast<FillTask*>(
        allocateArray(taskcount, sizeof(FillTask), ALLOCATE_ZEROED, "kivReadOBJ", "the filling tasks", nullptr));
    p.copies = static_cast<GroupCopy*>(allocateArray(p.sharecount ? p.sharecount : 1, sizeof(GroupCopy), 0,
                                                     "kivReadOBJ", "the tasks' groups", nullptr));
    GroupSlice* slices = static_cast<GroupSlice*>(
        allocateArray(p.rule.count, sizeof(GroupSlice), 0, "kivReadOBJ", "the groups' slices", nullptr));
    if (!p.tasks || !p.copies || !slices) {
        std::free(slices);
        return false;
    }
    for (size_t n = 0; n < p.rule.count; ++n) slices[n] = GroupSlice{0, NO_ENTRY};
    const auto copyOf = [&](unsigned int group) { return group == NO_ENTRY ? NO_ENTRY : slices[group].copy; };
    p.taskcount = taskcount;
    GroupCopy* copies = p.copies;
    for (size_t t = 0; t < taskcount; ++t) {
        FillTask& task = p.tasks[t];
        task.first = t;
        task.last = t + 1;
        task.view = *model;
        task.view.groups = nullptr;
        task.copies = copies;
        Chunk& chunk = p.chunks[t];
        for (size_t i = 0; i < chunk.shares; ++i) {
            const Share& share = p.shares[chunk.firstshare + i];
            GroupSlice& slice = slices[share.group];
            if (slice.copy == NO_ENTRY) {
                const KivGroup* real = p.rule.entries[share.group].group;
                slice.copy = static_cast<unsigned int>(task.copycount++);
                task.copies[slice.copy] = GroupCopy{
                    KivGroup{real->name, 0, real->triangles ? real->triangles + slice.used : nullptr, 0, nullptr, 0},
                    share.group};
            }
            task.copies[slice.copy].group.trianglecapacity += share.triangles;
            slice.used += share.triangles;
        }
        chunk.startcopy = copyOf(chunk.startgroup);
        for (size_t i = 0; i < chunk.lines.count; ++i) chunk.lines.lines[i].copy = copyOf(chunk.lines.lines[i].decided);
        for (size_t c = 0; c < task.copycount; ++c) slices[task.copies[c].number].copy = NO_ENTRY;
        copies += task.copycount;
        if (t + 1 < taskcount) {
            const Chunk& next = p.chunks[t + 1];
            for (int k = 0; k < ELEMENT_KINDS; ++k) task.ends.elements[k] = next.elements[k];
            task.view.trianglecount = next.triangles;
        } else {
            task.ends = modelEnds(model);
        }
    }
    std::free(slices);
    return true;
}

// Whether the task met exactly what its chunks counted, so that it stored
// what one task over the whole text stores there and the task after it
// began where that one would have.
bool metItsCounts(const FillTask& task) {
    const FillState& state = task.state;
    const FillEnds& ends = task.ends;
    if (task.refused != 0 || state.triangles != task.view.trianglecount) return false;
    for (int k = 0; k < ELEMENT_KINDS; ++k)
        if (state.elements[k] != ends.elements[k]) return false;
    for (size_t c = 0; c < task.copycount; ++c)
        if (task.copies[c].group.trianglecount != task.copies[c].group.trianglecapacity) return false;
    return true;
}

// The arrays back to the zeros they were allocated with.
void clearArrays(KivModel* model) {
    for (const ElementArray& row : ELEMENTS)
        if (float* array = model->*row.array)
            std::memset(array, 0, size_t(row.width) * (size_t{model->*row.count} + 1) * sizeof(float));
    std::memset(model->triangles, 0, size_t{model->trianglecount ? model->trianglecount : 1} * sizeof(KivTriangle));
    for (KivGroup* g = model->groups; g; g = g->next)
        if (g->triangles) std::memset(g->triangles, 0, size_t{g->trianglecapacity} * sizeof(unsigned int));
}

// The filling in tasks on `threads` threads. The task whose result stands
// for the whole filling (the last one, or the one that failed) is returned;
// null where the tasks cannot be shown to agree with one task over the
// whole text (the arrays are then cleared for it).
const FillTask* fillInTasks(Pipeline& p, unsigned int threads) {
    if (!makeTasks(p)) return nullptr;
    const size_t taskcount = p.taskcount;
    p.failed.store(SIZE_MAX, std::memory_order_relaxed);
    runOnThreads(threads, taskcount, fillTaskAt, &p);
    for (size_t t = 0; t < taskcount; ++t) {
        const FillTask& task = p.tasks[t];
        // A failure is the read's when the task began and went on as the
        // one task over the whole text: the lines before it are all met.
        if (!task.filled && task.error.status != 0 && task.refused == 0) return &task;
        if (!task.filled || !metItsCounts(task)) break;
        if (t + 1 == taskcount) {
            for (size_t u = 0; u < taskcount; ++u)
                for (size_t c = 0; c < p.tasks[u].copycount; ++c) {
                    const GroupCopy& copy = p.tasks[u].copies[c];
                    p.rule.entries[copy.number].group->trianglecount += copy.group.trianglecount;
                }
            Dropped& dropped = p.all.dropped;
            dropped = Dropped{0, 0, nullptr};
            for (size_t u = 0; u < taskcount; ++u) {
                const Dropped& own = p.tasks[u].dropped;
                dropped.texcoordfaces += own.texcoordfaces;
                dropped.normalfaces += own.normalfaces;
                if (!dropped.first) dropped.first = own.first;
            }
            p.all.filled = true;
            p.all.state = task.state;
            return &p.all;
        }
    }
    clearArrays(p.model);
    return nullptr;
}

// The filling, in tasks where the text has chunks enough and the tasks'
// records find memory, else, or where the tasks disagree, as one task over
// the whole text on this thread. Returns the task that stands for it.
const FillTask& fillChunks(Pipeline& p, unsigned int threads) {
    if (p.chunkcount >= 2 && p.shared) {
        const FillTask* stands = fillInTasks(p, threads);
        if (stands) {
            countIn(readsSoFar.filledinchunks);
            return *stands;
        }
    }
    FillTask& task = taskOfAll(p);
    fillTask(p, task);
    return task;
}

// ---------------------------------------------------------------------------
// Finish
// ---------------------------------------------------------------------------

// The material of every text the merge met, looked up once: text number t
// at t (NO_ENTRY for a name the model does not hold; text 0, "none", is
// material 0). False with `error` filled when there is no memory for them.
bool lookUpTexts(Pipeline& p, KivError* error) {
    const size_t count = p.rule.texts.count;
    p.textmaterials = static_cast<uint32_t*>(
        allocateArray(count + 1, sizeof(uint32_t), 0, "kivReadOBJ", "the materials of the texts", error));
    if (!p.textmaterials) return false;
    p.textmaterials[NO_TEXT] = 0;
    for (uint32_t t = 1; t <= count; ++t)
        p.textmaterials[t] = lookUpMaterial(p.materials, p.model, materialText(p.rule, t));
    return true;
}

// The usemtl lines before `before` (all of them when null) in file order, as
// a pass over the whole text meets them: the notice of each whose material
// the model does not hold.
void reportMaterials(const Pipeline& p, const char* before) {
    for (size_t k = 0; k < p.chunkcount; ++k) {
        const DeferredLines& lines = p.chunks[k].lines;
        for (size_t i = 0; i < lines.count; ++i) {
            const DeferredLine& line = lines.lines[i];
            if (before && line.at >= before) return;
            if (line.kind == DEFERRED_MATERIAL && p.textmaterials[line.text] == NO_ENTRY)
                reportMissingMaterial(deferredName(lines, line));
        }
    }
}

// Every group's material: that of the text the merge gave it last.
void giveMaterials(const Pipeline& p) {
    const GroupRule& rule = p.rule;
    for (size_t e = 0; e < rule.count; ++e) {
        const uint32_t material = p.textmaterials[rule.entries[e].text];
        rule.entries[e].group->material = material == NO_ENTRY ? 0 : material;
    }
}

// The filling and its end: the notices of the usemtl lines before a
// failure, or of all of them, the materials and the warning.
bool fillAndFinish(Pipeline& p, unsigned int threads, KivError* error) {
    indexMaterials(p.materials, p.model);
    if (!lookUpTexts(p, error)) return false;
    const FillTask& task = fillChunks(p, threads);
    if (!task.filled) {
        reportMaterials(p, task.failedat);
        if (error) *error = task.error;
        return false;
    }
    reportMaterials(p, nullptr);
    giveMaterials(p);
    finishFill(p.model, p.text, task.state.triangles, task.dropped);
    return true;
}

}  // namespace

namespace kiv::internal {

unsigned int readerThreads(size_t length) {
    if (testChunkBytes.load(std::memory_order_relaxed)) return testThreads.load(std::memory_order_relaxed);
    if (length < CHUNKED_READ_BYTES) return 1;
    unsigned int threads = threadsAsked();
    if (threads == 0) threads = std::min(usableProcessors(), MOST_THREADS);
    return threads ? threads : 1;
}

bool readText(KivModel* model, const char* text, size_t length, unsigned int threads, KivError* error) {
    Pipeline p{};
    startPipeline(p, model, text, length, true);
    if (threads > 1) {
        size_t bytes = testChunkBytes.load(std::memory_order_relaxed);
        if (!bytes) bytes = std::max(SMALLEST_CHUNK, length / (size_t{threads} * CHUNKS_PER_THREAD));
        planChunks(p, bytes);
    }
    const bool chunked = p.chunkcount > 1;
    if (chunked) countIn(readsSoFar.reads);
    bool read = countAndMerge(p, true, threads, error);
    if (chunked && read) countIn(readsSoFar.counted);
    read = read && allocateArrays(model, error) && fillAndFinish(p, threads, error);
    releasePipeline(p);
    return read;
}

bool countText(KivModel* model, const char* text, size_t length, KivError* error) {
    Pipeline p{};
    startPipeline(p, model, text, length, false);
    const bool counted = countAndMerge(p, true, 1, error);
    releasePipeline(p);
    return counted;
}

bool fillText(KivModel* model, const char* text, size_t length, KivError* error) {
    Pipeline p{};
    startPipeline(p, model, text, length, false);
    const bool filled = countAndMerge(p, false, 1, error) && fillAndFinish(p, 1, error);
    releasePipeline(p);
    return filled;
}

bool allocateArrays(KivModel* model, KivError* error) {
    for (const ElementArray& row : ELEMENTS) {
        const unsigned int count = model->*row.count;
        if (!row.always && count == 0) continue;
        float*& array = model->*row.array;
        array = static_cast<float*>(allocateArray(size_t(row.width) * (size_t{count} + 1), sizeof(float),
                                                  ALLOCATE_ZEROED | ALLOCATE_LARGE, "kivReadOBJ", row.what, error));
        if (!array) return false;
    }
    model->triangles = static_cast<KivTriangle*>(allocateArray(model->trianglecount ? model->trianglecount : 1,
                                                               sizeof(KivTriangle), ALLOCATE_ZEROED | ALLOCATE_LARGE,
                                                               "kivReadOBJ", "the triangles", error));
    return model->triangles != nullptr;
}

ChunkedReads chunkedReadsForTests() {
    return ChunkedReads{readsSoFar.reads.exchange(0, std::memory_order_relaxed),
                        readsSoFar.counted.exchange(0, std::memory_order_relaxed),
                        readsSoFar.filledinchunks.exchange(0, std::memory_order_relaxed)};
}

void setChunksForTests(size_t chunkbytes, unsigned int threads) {
    testThreads.store(std::min(std::max(threads, 1u), MOST_THREADS), std::memory_order_relaxed);
    testChunkBytes.store(chunkbytes, std::memory_order_relaxed);
}

}  // namespace kiv::internal
