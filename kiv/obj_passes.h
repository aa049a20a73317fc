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
#include "kiv/kiv.h"
#include "obj_groups.h"
#include "text_scan.h"

namespace kiv::internal {

// ---------------------------------------------------------------------------
// The keywords that store something
// ---------------------------------------------------------------------------

// The element arrays, a row each: the passes count and store them by their
// row, the merge sums, checks and allocates them by it. An element line's
// keyword is "v" and the row's character after it (' ' for "v" alone).
enum ElementKind { ELEMENT_VERTEX, ELEMENT_NORMAL, ELEMENT_TEXCOORD, ELEMENT_KINDS };
constexpr int NO_ELEMENT = ELEMENT_KINDS;

struct ElementArray {
    char keyword;
    int width;                      // floats an element holds
    unsigned int KivModel::*count;  // the model's count
    float* KivModel::*array;        // the model's array, 1-based
    const char* plural;             // in messages: "more than N vertices"
    const char* what;               // what the allocation is for
    bool always;                    // allocated even without elements
};

inline constexpr ElementArray ELEMENTS[ELEMENT_KINDS] = {
    {' ', 3, &KivModel::vertexcount, &KivModel::vertices, "vertices", "the vertices", true},
    {'n', 3, &KivModel::normalcount, &KivModel::normals, "normals", "the normals", false},
    {'t', 2, &KivModel::texcoordcount, &KivModel::texcoords, "texture coordinates", "the texture coordinates", false},
};

// The most floats an element holds.
constexpr int mostElementWidth() {
    int most = 0;
    for (const ElementArray& row : ELEMENTS) most = row.width > most ? row.width : most;
    return most;
}

// The element a token beginning with 'v' names (told from its second
// character alone), or NO_ELEMENT: an unknown v keyword.
inline int elementOf(Span token) {
    if (token.length == 1) return ELEMENT_VERTEX;
    for (int k = 1; k < ELEMENT_KINDS; ++k)
        if (token.text[1] == ELEMENTS[k].keyword) return k;
    return NO_ELEMENT;
}

// The element of the line that begins at p with 'v', told from its first
// bytes: the keyword and a space (three readable bytes), or NO_ELEMENT.
inline int lineElement(const char* p) {
    if (p[1] == ' ') return ELEMENT_VERTEX;
    for (int k = 1; k < ELEMENT_KINDS; ++k)
        if (p[1] == ELEMENTS[k].keyword && p[2] == ' ') return k;
    return NO_ELEMENT;
}

// The lines whose effect reaches past the stretch, a row each: the
// counting pass defers them with the name its rule takes from the rest of
// the line, and the merge (obj_pipeline.cpp's carryOut) carries them out in
// file order. A keyword is told from its first character.
enum DeferredKind {
    DEFERRED_LIBRARY,   // mtllib: a material library read
    DEFERRED_GROUP,     // g: the current group switched
    DEFERRED_MATERIAL,  // usemtl: the current material switched
    DEFERRED_KINDS
};

struct DeferredKeyword {
    char first;
    DeferredKind kind;
    Span (*name)(const char* line, size_t length);
    // A line repeating the name of the last one deferred changes nothing
    // and is not deferred again.
    bool repeatsnothing;
    // The filling pass skips the whole line rather than the rest of the
    // line as the counting pass reads it (a line end that a long line's
    // 127 characters do not reach shows the two passes other tokens).
    bool fillingskipsline;
};

// The group name: the rest of the line as read less its last character.
inline Span groupName(const char* line, size_t length) { return Span{line, length > 0 ? length - 1 : 0}; }

inline constexpr DeferredKeyword DEFERRED_KEYWORDS[] = {
    {'m', DEFERRED_LIBRARY, nameArgument, false, true},
    {'g', DEFERRED_GROUP, groupName, true, false},
    {'u', DEFERRED_MATERIAL, materialName, false, false},
};

// The deferred keyword `token` is, or null.
inline const DeferredKeyword* deferredKeyword(Span token) {
    for (const DeferredKeyword& keyword : DEFERRED_KEYWORDS)
        if (token.text[0] == keyword.first) return &keyword;
    return nullptr;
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

// ---------------------------------------------------------------------------
// Deferred lines
// ---------------------------------------------------------------------------

// One line the counting pass defers to the merge; `at` is where its keyword
// ends.
struct DeferredLine {
    DeferredKind kind;
    // A usemtl line: the number of its material text, as the merge finds it.
    unsigned int text;
    const char* at;
    size_t triangles;  // triangles counted before it in the stretch
    // The group (its number in order of creation) the faces after it land
    // in, up to the next such line, as the merge decides it; and, in a
    // filling in several tasks, the task's copy of it (NO_ENTRY for a group
    // the task holds no triangles of).
    unsigned int decided;
    unsigned int copy;
    // Where its name, as the pass read it, stands in `names`.
    size_t name;
};

// The lines a counting pass over a stretch defers, in text order.
struct DeferredLines {
    DeferredLine* lines = nullptr;
    size_t count = 0;
    size_t capacity = 0;
    // Their names, each ending in a NUL.
    char* names = nullptr;
    size_t namebytes = 0;
    size_t namecapacity = 0;
    // Where the last name deferred of each kind stands in `names`, plus 1
    // (0 while there is none), for the kinds whose repeats change nothing.
    size_t lastname[DEFERRED_KINDS] = {};
};

// Defers the line of `keyword` whose keyword ends at `at`, with the name
// it was read with (unless it repeats the last one and that changes
// nothing); false with `error` filled when there is no memory for it.
bool deferLine(DeferredLines& deferred, const DeferredKeyword& keyword, const char* at, size_t triangles,
               const char* name, KivError* error);

// The name a deferred line was read with.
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
    size_t elements[ELEMENT_KINDS];
    size_t triangles;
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
    unsigned int elements[ELEMENT_KINDS];  // elements stored so far
    unsigned int triangles;                // the next triangle's number
    KivGroup* group;                       // current group, null when there is none
};

// Where the stores of elements must stop: the numbers of the first ones past
// the stretch's range; over the whole text, the model's counts. Triangles
// stop at the model's trianglecount (a task's own copy of the model holds
// its end there).
struct FillEnds {
    unsigned int elements[ELEMENT_KINDS];
};

// The ends of a stretch that is the whole text: the model's counts.
inline FillEnds modelEnds(const KivModel* model) {
    FillEnds ends;
    for (int k = 0; k < ELEMENT_KINDS; ++k) ends.elements[k] = model->*ELEMENTS[k].count;
    return ends;
}

// Faces whose texture coordinates or normals were dropped for an index
// that is 0 or outside its array; the file gets one warning for them.
struct Dropped {
    unsigned int texcoordfaces, normalfaces;
    const char* first;  // where the first such index stands, null while there is none
};

// A task's copy of a group: its slice of the group's triangle list, as
// long as the task's chunks counted for it, and the group's number.
struct GroupCopy {
    KivGroup group;
    unsigned int number;
};

// The groups a filling stores into: a task's own copies (`copies`, by the
// lines' copy numbers), or the model's own (the merge's entries, by the
// groups' numbers in order of creation).
struct FillGroups {
    const GroupEntry* entries;
    GroupCopy* copies;  // null: the model's groups
};

inline KivGroup* fillGroup(const FillGroups& groups, unsigned int number, unsigned int copy) {
    if (groups.copies) return copy == NO_ENTRY ? nullptr : &groups.copies[copy].group;
    return number == NO_ENTRY ? nullptr : groups.entries[number].group;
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
