// The chunked OBJ read. The text is split at line starts where the reader on
// one thread is between two statements whatever came before: a line that
// begins with a letter no number reader takes (or '#'), after a line whose
// last word holds no 'f' (a face keyword at a line's end reads its first
// corner from the next line). So each chunk reads alone exactly as the
// whole text reads there, and the passes run over every chunk at once:
//   1. counting: each chunk counts its elements and triangles and notes its
//      plain faces; its mtllib, g and usemtl lines are only kept, with the
//      triangles counted before each;
//   2. merge, in file order: the kept lines replayed as the counting pass
//      would have met them (libraries read, groups created and counted by
//      the group rule of obj_groups.h, the same failures), the group of the
//      faces after every kept g or usemtl line decided and noted beside it,
//      the chunks' start numbers summed, the arrays allocated;
//   3. filling: each task (a run of chunks) stores from its start numbers,
//      only inside its own ranges, through a group list of its own whose
//      lists are its slices of the model's, each face in the group the
//      merge decided; usemtl lines are kept;
//   4. check and replay: a task that did not meet exactly what its chunks
//      counted and the merge decided (the passes disagree on a malformed
//      line) may have filled otherwise than the filling pass over the whole
//      text, and that pass runs again on this thread; otherwise the kept
//      usemtl lines are looked up in file order (their notices), every
//      group gets the material of its text, and the warning is summed.
// Where a chunk's counting fails, or the text has too few places to split,
// the chunked read declines before any library is read or anything printed,
// and the entry point (read_obj.cpp) reads the text on one thread. The
// reader's words are explained at the top of read_obj.cpp.
#include "read_obj_chunks.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "allocate.h"
#include "kiv/kiv.h"
#include "obj_passes.h"
#include "platform.h"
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

// The group lists of the filling tasks take at most this share of the text's
// size (and at least the floor), which bounds the tasks of a file of many
// groups.
constexpr size_t SHADOW_SHARE = 32;
constexpr size_t SHADOW_FLOOR = size_t{256} << 10;

// How far back over blanks a chunk start looks for the last word before it.
constexpr ptrdiff_t BLANK_LOOK = 4096;

// How far the search for a chunk start goes on past where the chunk would
// end before the text counts as one to read on one thread.
constexpr size_t START_LOOK = size_t{1} << 20;

// The tests' settings, and their tally of how the chunked reads went:
// reads on other threads may run at any time, so all of it is atomic.
std::atomic<size_t> testChunkBytes{0};
std::atomic<unsigned int> testThreads{0};
struct Tally {
    std::atomic<size_t> reads, counted, filledinchunks;
};
Tally readTally = {{0}, {0}, {0}};

// One more in a tally; relaxed, as nothing else is ordered by it.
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
// Chunks and their tallies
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
    // The counting pass over the chunk alone.
    bool counted;
    CountState tally;
    FaceNotes notes;
    DeferredLines lines;
    // From the merge: the chunk's start numbers, the group current at its
    // start and end, and where its shares lie.
    unsigned int vertices, normals, texcoords, triangles;
    unsigned int startgroup, endgroup;
    size_t firstshare, shares;
};

// A run of chunks the filling pass takes on one thread.
struct FillTask {
    size_t first, last;  // chunks
    KivModel view;       // the model with the task's own group list, its trianglecount the task's end
    KivGroup* groups;    // that list, in the model's list order
    FillEnds ends;
    bool filled;
    KivError error;
    FillState state;
    Dropped dropped;
    size_t refused;
    bool misled;          // met a g or usemtl line the merge did not decide
    DeferredLines lines;  // its usemtl lines
};

struct ChunkedRead {
    KivModel* model;
    const char* text;
    const char* end;
    Chunk* chunks;
    size_t chunkcount;
    std::atomic<size_t> failed;  // the first chunk or task that failed, SIZE_MAX while none
    Share* shares;
    size_t sharecount, sharecapacity;
    KivGroup** groups;  // the model's groups in list order
    unsigned int groupcount;
    FillTask* tasks;
    size_t taskcount;
    KivGroup* shadows;
    LibrariesRead libraries;  // the merge's mtllib lines, each library read once
    GroupRule rule;           // the merge's, which decides every group
    MaterialIndex materials;  // the model's, once the merge has read the libraries
};

void noteFailure(std::atomic<size_t>& failed, size_t index) {
    size_t seen = failed.load(std::memory_order_relaxed);
    while (index < seen && !failed.compare_exchange_weak(seen, index, std::memory_order_relaxed)) {
    }
}

void countChunk(void* context, size_t index) {
    ChunkedRead& read = *static_cast<ChunkedRead*>(context);
    Chunk& chunk = read.chunks[index];
    if (index > read.failed.load(std::memory_order_relaxed)) return;
    Scanner s{read.text, chunk.begin, chunk.end};
    chunk.notes.last = chunk.begin;
    chunk.tally = CountState{0, 0, 0, 0, nullptr, 0, 0, &chunk.lines, nullptr, nullptr};
    chunk.counted = countLines(read.model, s, chunk.tally, &chunk.notes, nullptr);
    if (!chunk.counted) noteFailure(read.failed, index);
}

bool addShare(ChunkedRead& read, unsigned int group, size_t triangles) {
    if (triangles == 0) return true;
    if (!roomFor(read.shares, read.sharecount, 1, read.sharecapacity, 256, "kivReadOBJ", "the shares", nullptr))
        return false;
    read.shares[read.sharecount++] = Share{group, static_cast<unsigned int>(triangles)};
    return true;
}

// The merge's place in the counting: the current group (its number in
// order of creation is the rule's current entry), what it held when it
// became current and where its triangles began, and where the faces since
// the last g or usemtl line began.
struct Merge {
    ChunkedRead& read;
    KivError* error;
    bool* room;
    KivGroup* group;
    unsigned int groupbase;
    size_t groupstart;
    size_t segment;
};

// The current group as the rule now gives it, from triangle `at` on.
bool followRule(Merge& m, size_t at) {
    KivGroup* chosen = currentGroup(m.read.rule);
    if (chosen == m.group) return true;
    if (!settleGroup(m.read.model, m.group, m.groupbase, at - m.groupstart, m.error)) return false;
    m.group = chosen;
    m.groupbase = chosen->trianglecount;
    m.groupstart = at;
    return true;
}

// The faces from the segment's start to triangle `at`: their group decided
// as the rule decides a face there, their share counted, and the group
// noted in `decided` for the filling.
bool closeSegment(Merge& m, size_t at, unsigned int* decided) {
    if (at > m.segment) {
        if (!decideFace(m.read.rule, m.error) || !followRule(m, m.segment)) return false;
        if (!addShare(m.read, m.read.rule.current, at - m.segment)) *m.room = false;
    }
    *decided = m.read.rule.current;
    m.segment = at;
    return true;
}

// The counting pass's lines left by the chunks, met in file order as the
// pass over the whole text meets them, and its ending. False with `error`
// filled as that pass fails; *room false when the merge's own tallies found
// no room (the read then goes on one thread).
bool mergeCounts(ChunkedRead& read, KivError* error, bool* room) {
    KivModel* model = read.model;
    *room = true;
    if (!startCountingRule(read.rule, model, error)) return false;
    KivGroup* first = currentGroup(read.rule);
    Merge m{read, error, room, first, first->trianglecount, 0, 0};
    CountState totals{0, 0, 0, 0, nullptr, 0, 0, nullptr, nullptr, nullptr};
    char line[TOKEN_LIMIT + 1];
    for (size_t k = 0; k < read.chunkcount; ++k) {
        Chunk& chunk = read.chunks[k];
        // Sums past 32 bits fail below, before anything uses them.
        chunk.vertices = static_cast<unsigned int>(totals.vertices);
        chunk.normals = static_cast<unsigned int>(totals.normals);
        chunk.texcoords = static_cast<unsigned int>(totals.texcoords);
        chunk.triangles = static_cast<unsigned int>(totals.triangles);
        chunk.firstshare = read.sharecount;
        m.segment = totals.triangles;
        unsigned int* decided = &chunk.startgroup;
        for (size_t i = 0; i < chunk.lines.count; ++i) {
            DeferredLine& kept = chunk.lines.lines[i];
            if (kept.kind == DEFERRED_LIBRARY) {
                Scanner s{read.text, kept.at, read.end};
                if (!useLibrary(model, &read.libraries, readNameArgument(s, line), error)) return false;
                continue;
            }
            // The name as the chunk's counting read it.
            const char* name = deferredName(chunk.lines, kept);
            const size_t at = totals.triangles + kept.triangles;
            if (!closeSegment(m, at, decided)) return false;
            decided = &kept.decided;
            if (kept.kind == DEFERRED_GROUP) {
                if (std::strcmp(m.group->name, name) != 0 && (!groupLine(read.rule, name, error) || !followRule(m, at)))
                    return false;
            } else if (!materialLine(read.rule, name, 0, error)) {
                return false;
            }
        }
        totals.vertices += chunk.tally.vertices;
        totals.normals += chunk.tally.normals;
        totals.texcoords += chunk.tally.texcoords;
        totals.triangles += chunk.tally.triangles;
        if (!closeSegment(m, totals.triangles, decided)) return false;
        chunk.shares = read.sharecount - chunk.firstshare;
        chunk.endgroup = read.rule.current;
    }
    if (!settleGroup(model, m.group, m.groupbase, totals.triangles - m.groupstart, error)) return false;
    return finishCount(model, totals, error);
}

// ---------------------------------------------------------------------------
// Filling
// ---------------------------------------------------------------------------

// The tasks' own group lists: for each task a copy of the model's list whose
// triangle lists are the task's slices of the model's, each as long as the
// task's chunks counted for it. False when there is no room.
bool makeTasks(ChunkedRead& read, size_t taskcount) {
    KivModel* model = read.model;
    const unsigned int groups = model->groupcount;
    read.groupcount = groups;
    read.groups =
        static_cast<KivGroup**>(allocateArray(groups, sizeof(KivGroup*), 0, "kivReadOBJ", "the groups", nullptr));
    read.tasks = static_cast<FillTask*>(
        allocateArray(taskcount, sizeof(FillTask), ALLOCATE_ZEROED, "kivReadOBJ", "the filling tasks", nullptr));
    read.shadows = static_cast<KivGroup*>(allocateArray(taskcount * groups, sizeof(KivGroup), ALLOCATE_ZEROED,
                                                        "kivReadOBJ", "the tasks' groups", nullptr));
    size_t* used = static_cast<size_t*>(
        allocateArray(groups, sizeof(size_t), ALLOCATE_ZEROED, "kivReadOBJ", "the groups' slices", nullptr));
    if (!read.groups || !read.tasks || !read.shadows || !used) {
        std::free(used);
        return false;
    }
    read.taskcount = taskcount;
    unsigned int j = 0;
    for (KivGroup* g = model->groups; g; g = g->next) read.groups[j++] = g;
    for (size_t t = 0; t < taskcount; ++t) {
        FillTask& task = read.tasks[t];
        task.first = read.chunkcount * t / taskcount;
        task.last = read.chunkcount * (t + 1) / taskcount;
        task.view = *model;
        task.groups = read.shadows + t * groups;
        task.view.groups = task.groups;
        for (j = 0; j < groups; ++j) {
            const KivGroup* real = read.groups[j];
            // The number of group j in order of creation is groups - 1 - j.
            const size_t slice = used[groups - 1 - j];
            task.groups[j] = KivGroup{real->name,
                                      0,
                                      real->triangles ? real->triangles + slice : nullptr,
                                      0,
                                      j + 1 < groups ? &task.groups[j + 1] : nullptr,
                                      0};
        }
        for (size_t k = task.first; k < task.last; ++k) {
            const Chunk& chunk = read.chunks[k];
            for (size_t i = 0; i < chunk.shares; ++i) {
                const Share& share = read.shares[chunk.firstshare + i];
                task.groups[groups - 1 - share.group].trianglecapacity += share.triangles;
                used[share.group] += share.triangles;
            }
        }
        if (t + 1 < taskcount) {
            const Chunk& next = read.chunks[task.last];
            task.ends = FillEnds{next.vertices, next.normals, next.texcoords};
            task.view.trianglecount = next.triangles;
        } else {
            task.ends = FillEnds{model->vertexcount, model->normalcount, model->texcoordcount};
        }
    }
    std::free(used);
    return true;
}

void fillTask(void* context, size_t index) {
    ChunkedRead& read = *static_cast<ChunkedRead*>(context);
    FillTask& task = read.tasks[index];
    if (index > read.failed.load(std::memory_order_relaxed)) return;
    const Chunk& first = read.chunks[task.first];
    Scanner s{read.text, first.begin, first.end};
    Filling f = startFilling(&task.view, &s, &task.error, nullptr, &read.materials);
    f.state = FillState{first.vertices, first.normals, first.texcoords, first.triangles, nullptr};
    f.ends = task.ends;
    f.deferred = &task.lines;
    f.groups = task.groups;
    f.groupcount = read.groupcount;
    task.filled = true;
    for (size_t k = task.first; k < task.last && task.filled; ++k) {
        const Chunk& chunk = read.chunks[k];
        s = Scanner{read.text, chunk.begin, chunk.end};
        NoteReader notes = readNotes(&chunk.notes, chunk.begin);
        // The faces before the chunk's first g or usemtl line land where
        // the merge decided, as do those after each such line.
        f.state.group = &task.groups[read.groupcount - 1 - chunk.startgroup];
        f.kept = chunk.lines.lines;
        f.keptend = chunk.lines.lines + chunk.lines.count;
        task.filled = fillLines(f, s, notes);
        while (f.kept < f.keptend && f.kept->kind == DEFERRED_LIBRARY) ++f.kept;
        if (task.filled && f.kept != f.keptend) f.misled = true;
    }
    task.state = f.state;
    task.dropped = f.dropped;
    task.refused = f.refused;
    task.misled = f.misled;
    if (!task.filled) noteFailure(read.failed, index);
}

// Whether task t met exactly what its chunks counted and the merge decided,
// so that it filled what the filling pass over the whole text fills there
// and the task after it began where that pass would have.
bool metItsCounts(const ChunkedRead& read, const FillTask& task) {
    const FillState& state = task.state;
    const FillEnds& ends = task.ends;
    if (task.misled || task.refused != 0 || state.vertices != ends.vertices || state.normals != ends.normals ||
        state.texcoords != ends.texcoords || state.triangles != task.view.trianglecount)
        return false;
    const unsigned int groups = read.groupcount;
    if (state.group != &task.groups[groups - 1 - read.chunks[task.last - 1].endgroup]) return false;
    for (unsigned int j = 0; j < groups; ++j)
        if (task.groups[j].trianglecount != task.groups[j].trianglecapacity) return false;
    return true;
}

// The usemtl lines of tasks 0 to `last`, looked up in file order as the
// filling pass meets them (their notices printed).
void replayFilling(ChunkedRead& read, size_t last) {
    for (size_t t = 0; t <= last; ++t) {
        const FillTask& task = read.tasks[t];
        for (size_t i = 0; i < task.lines.count; ++i)
            findMaterial(read.materials, read.model, deferredName(task.lines, task.lines.lines[i]), true);
    }
}

// Every group's material: that of the text the merge gave it last.
void giveMaterials(ChunkedRead& read) {
    const GroupRule& rule = read.rule;
    for (size_t e = 0; e < rule.count; ++e) {
        const GroupEntry& entry = rule.entries[e];
        entry.group->material =
            entry.text == NO_TEXT ? 0 : findMaterial(read.materials, read.model, materialText(rule, entry.text), false);
    }
}

// The filling pass over the whole text on this thread, chunk after chunk
// with each chunk's notes, into arrays that hold nothing yet.
bool fillInOrder(ChunkedRead& read, KivError* error) {
    KivModel* model = read.model;
    Scanner s{read.text, read.text, read.end};
    GroupRule rule;
    bool filled = startFillingRule(rule, model, error);
    Filling f = startFilling(model, &s, error, &rule, &read.materials);
    for (size_t k = 0; k < read.chunkcount && filled; ++k) {
        const Chunk& chunk = read.chunks[k];
        s = Scanner{read.text, chunk.begin, chunk.end};
        NoteReader notes = readNotes(&chunk.notes, chunk.begin);
        filled = fillLines(f, s, notes);
    }
    releaseRule(rule);
    if (filled) finishFill(model, read.text, f.state.triangles, f.dropped);
    return filled;
}

// The arrays back to the zeros they were allocated with.
void clearArrays(KivModel* model) {
    std::memset(model->vertices, 0, 3 * (size_t{model->vertexcount} + 1) * sizeof(float));
    if (model->normals) std::memset(model->normals, 0, 3 * (size_t{model->normalcount} + 1) * sizeof(float));
    if (model->texcoords) std::memset(model->texcoords, 0, 2 * (size_t{model->texcoordcount} + 1) * sizeof(float));
    std::memset(model->triangles, 0, size_t{model->trianglecount ? model->trianglecount : 1} * sizeof(KivTriangle));
    for (KivGroup* g = model->groups; g; g = g->next)
        if (g->triangles) std::memset(g->triangles, 0, size_t{g->trianglecapacity} * sizeof(unsigned int));
}

// The filling pass in tasks on `threads` threads, or on this one where they
// cannot be shown to agree with it.
bool fillInTasks(ChunkedRead& read, unsigned int threads, KivError* error) {
    KivModel* model = read.model;
    const size_t groups = model->groupcount;
    const size_t budget = std::max(SHADOW_FLOOR, static_cast<size_t>(read.end - read.text) / SHADOW_SHARE);
    size_t taskcount = std::min(read.chunkcount, budget / (groups * sizeof(KivGroup)));
    if (taskcount < 2 || !makeTasks(read, taskcount)) return fillInOrder(read, error);
    read.failed.store(SIZE_MAX, std::memory_order_relaxed);
    runOnThreads(threads, taskcount, fillTask, &read);
    for (size_t t = 0; t < taskcount; ++t) {
        FillTask& task = read.tasks[t];
        if (!task.filled) {
            // A refused index is the read's failure when the task began and
            // went on as the pass over the whole text: the messages of the
            // lines before it come first, as there.
            if (task.error.status == 0 || task.refused != 0 || task.misled) break;
            countIn(readTally.filledinchunks);
            replayFilling(read, t);
            *error = task.error;
            return false;
        }
        if (!metItsCounts(read, task)) break;
        if (t + 1 == taskcount) {
            countIn(readTally.filledinchunks);
            replayFilling(read, t);
            giveMaterials(read);
            Dropped dropped{0, 0, nullptr};
            for (size_t u = 0; u < taskcount; ++u) {
                const Dropped& own = read.tasks[u].dropped;
                dropped.texcoordfaces += own.texcoordfaces;
                dropped.normalfaces += own.normalfaces;
                if (!dropped.first) dropped.first = own.first;
            }
            for (unsigned int j = 0; j < groups; ++j) {
                unsigned int count = 0;
                for (size_t u = 0; u < taskcount; ++u) count += read.tasks[u].groups[j].trianglecount;
                read.groups[j]->trianglecount = count;
            }
            finishFill(model, read.text, task.state.triangles, dropped);
            return true;
        }
    }
    clearArrays(model);
    return fillInOrder(read, error);
}

void release(ChunkedRead& read) {
    for (size_t k = 0; k < read.chunkcount; ++k) {
        releaseNotes(read.chunks[k].notes);
        releaseDeferred(read.chunks[k].lines);
    }
    for (size_t t = 0; t < read.taskcount; ++t) releaseDeferred(read.tasks[t].lines);
    std::free(read.chunks);
    std::free(read.shares);
    std::free(read.groups);
    std::free(read.tasks);
    std::free(read.shadows);
    releaseLibraries(read.libraries);
    releaseRule(read.rule);
    releaseMaterials(read.materials);
}

// The chunks: the first at the text's start, each next one at the first line
// start a chunk may begin at from `bytes` after the one before. False when
// there is no room for them, when they are fewer than two, or when a search
// for the next start passes START_LOOK bytes in vain: a text with so few
// places to split reads as fast on one thread, and the search stays short.
bool planChunks(ChunkedRead& read, size_t bytes) {
    size_t capacity = 0;
    const char* p = pastByteOrderMark(read.text, static_cast<size_t>(read.end - read.text));
    while (p < read.end) {
        if (!roomFor(read.chunks, read.chunkcount, 1, capacity, 64, "kivReadOBJ", "the chunks", nullptr)) return false;
        Chunk& chunk = read.chunks[read.chunkcount++];
        std::memset(static_cast<void*>(&chunk), 0, sizeof chunk);
        chunk.begin = p;
        if (read.chunkcount > 1) read.chunks[read.chunkcount - 2].end = p;
        if (static_cast<size_t>(read.end - p) <= bytes) break;
        p += bytes;
        p = nextChunkStart(read.text, p, read.end,
                           static_cast<size_t>(read.end - p) > START_LOOK ? p + START_LOOK : read.end);
        if (!p) return false;
    }
    if (read.chunkcount < 2) return false;
    read.chunks[read.chunkcount - 1].end = read.end;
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

ChunkedReads chunkedReadsForTests() {
    return ChunkedReads{readTally.reads.exchange(0, std::memory_order_relaxed),
                        readTally.counted.exchange(0, std::memory_order_relaxed),
                        readTally.filledinchunks.exchange(0, std::memory_order_relaxed)};
}

void setChunksForTests(size_t chunkbytes, unsigned int threads) {
    testThreads.store(std::min(std::max(threads, 1u), MOST_THREADS), std::memory_order_relaxed);
    testChunkBytes.store(chunkbytes, std::memory_order_relaxed);
}

ChunkedOutcome readInChunks(KivModel* model, const char* text, size_t length, unsigned int threads, KivError* error) {
    const char* end = text + length;
    size_t bytes = testChunkBytes.load(std::memory_order_relaxed);
    if (!bytes) bytes = std::max(SMALLEST_CHUNK, length / (size_t{threads} * CHUNKS_PER_THREAD));
    ChunkedRead read{};
    read.model = model;
    read.text = text;
    read.end = end;
    if (!planChunks(read, bytes)) {
        std::free(read.chunks);
        return CHUNKS_DECLINED;
    }
    const size_t count = read.chunkcount;
    countIn(readTally.reads);

    read.failed.store(SIZE_MAX, std::memory_order_relaxed);
    runOnThreads(threads, count, countChunk, &read);
    if (read.failed.load(std::memory_order_relaxed) != SIZE_MAX) {
        // A chunk's counting failed: the read on one thread meets the
        // failure in its place, and all that comes before it.
        release(read);
        return CHUNKS_DECLINED;
    }
    countIn(readTally.counted);
    // Without room for the merge's tallies of the groups the filling pass
    // runs on this thread, which needs none.
    bool room;
    bool filled = mergeCounts(read, error, &room) && allocateArrays(model, error);
    if (filled) {
        indexMaterials(read.materials, model);
        filled = room ? fillInTasks(read, threads, error) : fillInOrder(read, error);
    }
    release(read);
    return filled ? CHUNKS_READ : CHUNKS_FAILED;
}

}  // namespace kiv::internal
