// The OBJ reader's two passes, each over a stretch of the text from a start
// state: what the lines before the stretch counted or stored (obj_passes.cpp;
// the reader's words are explained at the top of read_obj.cpp). Every read
// runs them through one pipeline (obj_pipeline.h): each chunk counted, the
// counts merged in file order, each run of chunks filled. The counting pass
// carries out no line whose effect reaches past its stretch: it defers the
// mtllib, g and usemtl lines to the merge, which carries them out in file
// order and decides the group of the faces after each; the filling pass
// puts every face in the group decided for it.
#ifndef KIV_OBJ_PASSES_H
#define KIV_OBJ_PASSES_H

#include <cstddef>

#include "face_lines.h"
#include "obj_groups.h"
#include "text_scan.h"

struct KivError;
struct KivGroup;
struct KivModel;

namespace kiv::internal {

// The group name: the rest of the line as read less its last character.
inline size_t readGroupName(Scanner& s, char name[TOKEN_LIMIT + 1]) {
    size_t length = readRestOfLine(s, name);
    if (length > 0) --length;
    name[length] = '\0';
    return length;
}

// The rest of the line read into `line` and the name `rule` finds in it,
// NUL-terminated in place.
inline const char* readNameBy(Span (*rule)(const char*, size_t), Scanner& s, char line[TOKEN_LIMIT + 1]) {
    size_t length = readRestOfLine(s, line);
    Span name = rule(line, length);
    char* start = const_cast<char*>(name.text);
    start[name.length] = '\0';
    return start;
}

// The name argument of mtllib.
inline const char* readNameArgument(Scanner& s, char line[TOKEN_LIMIT + 1]) {
    return readNameBy(nameArgument, s, line);
}

// The material name of usemtl (as newmtl's in a library).
inline const char* readMaterialName(Scanner& s, char line[TOKEN_LIMIT + 1]) {
    return readNameBy(materialName, s, line);
}

// ---------------------------------------------------------------------------
// Deferred lines
// ---------------------------------------------------------------------------

enum DeferredKind {
    DEFERRED_LIBRARY,   // an mtllib line
    DEFERRED_GROUP,     // a g line that may switch the current group
    DEFERRED_MATERIAL,  // a usemtl line
};

// One line the counting pass defers to the merge. `at` is where its keyword
// ends, so that the merge reads an mtllib name again with the pass's rule.
struct DeferredLine {
    DeferredKind kind;
    const char* at;
    size_t triangles;  // triangles counted before it in the stretch
    // g and usemtl lines: the group (its number in order of creation) the
    // faces after it land in, up to the next such line, as the merge
    // decides it.
    unsigned int decided;
    // g and usemtl lines: where the name as the pass read it stands in
    // `names`, so that the merge need not read the text again.
    size_t name;
};

// The lines a counting pass over a stretch defers, in text order.
struct DeferredLines {
    DeferredLine* lines = nullptr;
    size_t count = 0;
    size_t capacity = 0;
    // The names of the g and usemtl lines, each ending in a NUL.
    char* names = nullptr;
    size_t namebytes = 0;
    size_t namecapacity = 0;
    // The last group name deferred, so that a g line repeating it (which
    // switches nothing) is not deferred again.
    bool grouped = false;
    char lastgroup[TOKEN_LIMIT + 1];
};

// Defers a line, with its name when given; false with `error` filled when
// there is no memory for it.
bool deferLine(DeferredLines& deferred, DeferredKind kind, const char* at, size_t triangles, const char* name,
               KivError* error);

// The name a deferred g or usemtl line was read with.
inline const char* deferredName(const DeferredLines& deferred, const DeferredLine& line) {
    return deferred.names + line.name;
}
void releaseDeferred(DeferredLines& deferred);

// ---------------------------------------------------------------------------
// The counting pass
// ---------------------------------------------------------------------------

// What a counting pass over a stretch has counted. The counts are wide, and
// checked against 32 bits when the merge has summed them: nothing wraps.
struct CountState {
    size_t vertices, normals, texcoords, triangles;
};

// Counts the lines of s from s.p to s.end into `state`; defers the mtllib,
// g and usemtl lines to `deferred`; notes each plain face line in `notes`
// when given. False with `error` filled where a line fails the read (an
// unknown v keyword) or memory runs out: the lines before it are counted
// and deferred.
bool countLines(Scanner& s, CountState& state, DeferredLines& deferred, FaceNotes* notes, KivError* error);

// ---------------------------------------------------------------------------
// The filling pass
// ---------------------------------------------------------------------------

// Where the filling pass stands: what the lines before have stored.
struct FillState {
    unsigned int vertices, normals, texcoords;  // elements stored so far
    unsigned int triangles;                     // the next triangle's number
    KivGroup* group;                            // current group, null when there is none
};

// Where the stores of elements must stop: the numbers of the first ones past
// the stretch's range; over the whole text, the model's counts. Triangles
// stop at the model's trianglecount (a task's own copy of the model holds
// its end there).
struct FillEnds {
    unsigned int vertices, normals, texcoords;
};

// Faces whose texture coordinates or normals were dropped for an index
// that is 0 or outside its array; the file gets one warning for them.
struct Dropped {
    unsigned int texcoordfaces, normalfaces;
    const char* first;  // where the first such index stands, null while there is none
};

// The groups a filling stores into, by their number in order of creation:
// a task's own copies (`copies`), or the model's own (the merge's entries).
struct FillGroups {
    const GroupEntry* entries;
    KivGroup* copies;  // null: the model's groups
};

inline KivGroup* fillGroup(const FillGroups& groups, unsigned int number) {
    if (number == NO_ENTRY) return nullptr;
    return groups.copies ? groups.copies + number : groups.entries[number].group;
}

// What the filling pass carries from line to line.
struct Filling {
    KivModel* model;
    const Scanner* scanner;
    KivError* error;
    FillState state;
    FillEnds ends;
    const char* faceat;  // the face being read, for messages on numbers it lacks
    Dropped dropped;
    IndexLimits limits;  // of the model's arrays, for the noted faces
    // Elements and triangles met that found no place inside the ends (the
    // passes disagree on a malformed line), and so were not stored.
    size_t refused;
    // The deferred lines of the stretch not yet passed, from `next` to
    // `last`: a face takes the group decided for the last g or usemtl line
    // before it.
    const DeferredLine* next;
    const DeferredLine* last;
    FillGroups groups;
};

// A filling of `model` (its arrays allocated) from the start of the text,
// its stores up to the model's counts.
Filling startFilling(KivModel* model, const Scanner* scanner, KivError* error, FillGroups groups);

// Fills from the lines of s from s.p to s.end, from f.state on, the faces
// in the groups `f.next` to `f.last` decide.
bool fillLines(Filling& f, Scanner& s, NoteReader& notes);

// After the filling pass over the whole text (`text`), which ended at
// triangle number `triangles`: the triangles it did not meet left out of
// the count, and the warning for the dropped families.
void finishFill(KivModel* model, const char* text, unsigned int triangles, const Dropped& dropped);

}  // namespace kiv::internal

#endif
