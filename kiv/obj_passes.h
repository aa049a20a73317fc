// The OBJ reader's two passes, each over a stretch of the text from a start
// state: what the lines before the stretch counted or stored (obj_passes.cpp;
// the reader's words are explained at the top of read_obj.cpp). The read on
// one thread runs both over the whole text (read_obj.cpp); the chunked read
// (read_obj_chunks.cpp) runs them over stretches that begin at line starts,
// each from the state the stretches before it will have left, and merges.
// Neither read calls the other: the entry point chooses between them.
// A pass over a stretch stores only inside the ranges it is given, and can
// leave to its caller the lines whose effects reach past the stretch
// (material libraries, group switches, material lookups), to be carried out
// later in file order. Both follow the group rule of obj_groups.h.
#ifndef KIV_OBJ_PASSES_H
#define KIV_OBJ_PASSES_H

#include <cstddef>

#include "face_lines.h"
#include "obj_groups.h"
#include "read_mtl.h"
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
// Lines left to the caller
// ---------------------------------------------------------------------------

enum DeferredKind {
    DEFERRED_LIBRARY,   // an mtllib line (counting pass)
    DEFERRED_GROUP,     // a g line that may switch the current group (counting pass)
    DEFERRED_MATERIAL,  // a usemtl line
};

// One line left to the caller. `at` is where the keyword ends, so that the
// caller reads the name again with the same rule the pass uses.
struct DeferredLine {
    DeferredKind kind;
    const char* at;
    size_t triangles;  // counting pass: triangles counted before it in the stretch
    // Counting pass, group and usemtl lines: the group (by its number in
    // order of creation) the faces after it land in, up to the next such
    // line, as the caller decides it.
    unsigned int decided;
    // g and usemtl lines: where the name as the pass read it stands in the
    // lines' names, so that the caller need not read the text again.
    size_t name;
};

// The lines a pass over a stretch leaves to its caller, in text order.
struct DeferredLines {
    DeferredLine* lines = nullptr;
    size_t count = 0;
    size_t capacity = 0;
    // The names of the g and usemtl lines, each ending in a NUL.
    char* names = nullptr;
    size_t namebytes = 0;
    size_t namecapacity = 0;
    // The counting pass's last group name, so that a g line repeating it
    // (which switches nothing) is not kept.
    bool grouped = false;
    char lastgroup[TOKEN_LIMIT + 1];
};

// Keeps a line, with its name when given; false when there is no room for
// it.
bool deferLine(DeferredLines& deferred, DeferredKind kind, const char* at, size_t triangles,
               const char* name = nullptr);

// The name a kept g or usemtl line was read with.
inline const char* deferredName(const DeferredLines& deferred, const DeferredLine& line) {
    return deferred.names + line.name;
}
void releaseDeferred(DeferredLines& deferred);

// ---------------------------------------------------------------------------
// The counting pass
// ---------------------------------------------------------------------------

// Where the counting pass stands: what the lines before have counted. The
// groups' own triangle counts and the material library are the model's.
// The counts are wide, and checked when the pass ends: nothing wraps. The
// current group's triangles are counted in `triangles` only, and given to
// the group when another group becomes current or the lines end: its count
// is then `groupbase`, what it held when it became current, plus the
// triangles counted since `groupstart`; `rule` gives each face its group.
// With `deferred` the mtllib, g and usemtl lines are kept there instead of
// read: no library is read, no group created or counted (the current group
// and the rule are null), and a failure leaves the error record alone.
// `libraries` holds the libraries read so far, each read once.
struct CountState {
    size_t vertices, normals, texcoords, triangles;
    KivGroup* group;  // current group
    unsigned int groupbase;
    size_t groupstart;
    DeferredLines* deferred;
    LibrariesRead* libraries;
    GroupRule* rule;
};

// Gives `group`, which held `base` triangles when it became current, the
// `counted` ones since; false when its count would pass what a count holds.
bool settleGroup(const KivModel* model, KivGroup* group, unsigned int base, size_t counted, KivError* error);

// Counts the lines of s from s.p to s.end, from `state` on; notes each plain
// face line in `notes` when given.
bool countLines(KivModel* model, Scanner& s, CountState& state, FaceNotes* notes, KivError* error);

// After the counting pass over the whole text (`totals`, its current group
// settled): the counts checked and stored in the model, and every group's
// triangle list allocated for the triangles it counted, its count set back
// to 0 so that the filling pass can append.
bool finishCount(KivModel* model, const CountState& totals, KivError* error);

// The model's arrays, each at the size the counting pass found.
bool allocateArrays(KivModel* model, KivError* error);

// ---------------------------------------------------------------------------
// The filling pass
// ---------------------------------------------------------------------------

// Where the filling pass stands: what the lines before have stored.
struct FillState {
    unsigned int vertices, normals, texcoords;  // elements stored so far
    unsigned int triangles;                     // the next triangle's number
    KivGroup* group;                            // current group, null when the model has none
};

// Where the stores of elements must stop: the numbers of the first ones past
// the stretch's range; over the whole text, the model's counts. Triangles
// stop at the model's trianglecount (a stretch's own copy of the model
// holds its end there).
struct FillEnds {
    unsigned int vertices, normals, texcoords;
};

// Faces whose texture coordinates or normals were dropped for an index
// that is 0 or outside its array; the file gets one warning for them.
struct Dropped {
    unsigned int texcoordfaces, normalfaces;
    const char* first;  // where the first such index stands, null while there is none
};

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
    // Elements and triangles met that found no room inside the ends (the
    // passes disagree on a malformed line), and so were not stored.
    size_t refused;
    // The group rule and the materials by name, over the whole text.
    GroupRule* rule;
    const MaterialIndex* materials;
    // A stretch whose groups its caller decided: the usemtl lines go to
    // `deferred`, the faces after each g or usemtl line to the group its
    // kept line (from `kept` to `keptend`) names in `groups` (the list, in
    // its order, of `groupcount` groups); `misled` when a line and the kept
    // ones disagree.
    DeferredLines* deferred;
    const DeferredLine* kept;
    const DeferredLine* keptend;
    KivGroup* groups;
    unsigned int groupcount;
    bool misled;
};

// A filling of `model` (its arrays allocated) from the start of the text,
// stores up to its counts, every line carried out at once by `rule` (a
// filling rule, or null for a stretch whose groups are decided) and with
// `materials`.
Filling startFilling(KivModel* model, const Scanner* scanner, KivError* error, GroupRule* rule,
                     const MaterialIndex* materials);

// Fills from the lines of s from s.p to s.end, from f.state on.
bool fillLines(Filling& f, Scanner& s, NoteReader& notes);

// After the filling pass over the whole text (`text`), which ended at
// triangle number `triangles`: the triangles it did not meet left out of
// the count, and the warning for the dropped families.
void finishFill(KivModel* model, const char* text, unsigned int triangles, const Dropped& dropped);

}  // namespace kiv::internal

#endif
