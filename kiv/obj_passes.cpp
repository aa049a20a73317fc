// The OBJ reader's two passes (obj_passes.h): the counting pass, which
// counts every array, defers the lines the merge carries out and notes the
// plain face lines, and the filling pass, which stores them. Plain face lines are recognised and
// converted in face_lines.h, numbers in number_scan.h; here is the exact
// reading of every face, which the plain lines agree with.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "allocate.h"
#include "compiler.h"
#include "error.h"
#include "face_lines.h"
#include "kiv/kiv.h"
#include "message.h"
#include "number_scan.h"
#include "obj_passes.h"
#include "records.h"
#include "text_scan.h"

using namespace kiv::internal;

namespace {

// ---------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------

// Characters the quick looks at a line's start read: a keyword of one or
// two characters and the blank after it, or a line end and such a keyword.
constexpr ptrdiff_t KEYWORD_LOOK = 3;
constexpr ptrdiff_t LINE_START_LOOK = 4;

// The next token, as readToken finds it; keywords of one or two characters,
// nearly every line's, are told from two looks rather than a walk.
inline Span readKeyword(Scanner& s) {
    skipBlanks(s);
    const char* p = s.p;
    if (s.end - p >= KEYWORD_LOOK) {
        size_t length = isBlank(static_cast<unsigned char>(p[1]))   ? 1
                        : isBlank(static_cast<unsigned char>(p[2])) ? 2
                                                                    : 0;
        if (length) {
            s.p = p + length;
            return Span{p, length};
        }
    }
    return readToken(s);
}

// Whether the next line, right after the line end s.p stands at, is
// another face: "f" and a blank, the keyword readKeyword would find there.
// Then s.p moves past the keyword, and *keyword (when given) is set to it.
inline bool nextFaceLine(Scanner& s, const char** keyword = nullptr) {
    const char* p = s.p;
    if (s.end - p < KEYWORD_LOOK || p[0] != '\n' || p[1] != 'f' || p[2] != ' ') return false;
    if (keyword) *keyword = p + 1;
    s.p = p + 2;
    return true;
}

void unknownToken(const Scanner& s, Span token, KivError* error) {
    setError(error, true, lineOf(s, token.text), "kivFirstPass(): Unknown token \"%.*s\".\n",
             static_cast<int>(token.length), token.text);
}

// ---------------------------------------------------------------------------
// Faces read the exact way
// ---------------------------------------------------------------------------

// One corner's numbers as read, and where each stands in the text (null for a
// number no corner has supplied yet).
struct Corner {
    long long v, t, n;
    const char* vat;
    const char* tat;
    const char* nat;
};

// One corner read the way "%d", "%d/%d", "%d//%d" or "%d/%d/%d" reads it:
// returns how many numbers converted; those that did not keep their value.
// A literal that does not match ends the read without consuming it.
int readCorner(Scanner& s, FaceForm form, Corner& c) {
    if (!readInteger(s, &c.v, &c.vat)) return 0;
    switch (form) {
    case FORM_V: return 1;
    case FORM_VN:
        if (!matchChar(s, '/') || !matchChar(s, '/')) return 1;
        return readInteger(s, &c.n, &c.nat) ? 2 : 1;
    case FORM_VT:
        if (!matchChar(s, '/')) return 1;
        return readInteger(s, &c.t, &c.tat) ? 2 : 1;
    case FORM_VTN:
        if (!matchChar(s, '/')) return 1;
        if (!readInteger(s, &c.t, &c.tat)) return 1;
        if (!matchChar(s, '/')) return 2;
        return readInteger(s, &c.n, &c.nat) ? 3 : 2;
    }
    return 0;
}

// The form of a face from its first corner's token, and that corner.
FaceForm readFirstCorner(const Scanner& s, Span token, Corner& c) {
    c = Corner{0, 0, 0, nullptr, nullptr, nullptr};
    Scanner corner{s.begin, token.text, token.text + token.length};
    bool doubleslash = false;
    for (size_t i = 0; i + 1 < token.length; ++i)
        if (token.text[i] == '/' && token.text[i + 1] == '/') doubleslash = true;
    if (doubleslash) {
        readCorner(corner, FORM_VN, c);
        return FORM_VN;
    }
    Scanner attempt = corner;
    Corner full = c;
    if (readCorner(attempt, FORM_VTN, full) == 3) {
        c = full;
        return FORM_VTN;
    }
    attempt = corner;
    full = c;
    if (readCorner(attempt, FORM_VT, full) == 2) {
        c = full;
        return FORM_VT;
    }
    readCorner(corner, FORM_V, c);
    return FORM_V;
}

// The triangles a face adds (`token` is its first corner): a fan of n - 2
// for n corners, one when fewer; counted wide, as a face may have more
// corners than a count holds.
size_t countFace(Scanner& s, Span token) {
    Corner c;
    FaceForm form = readFirstCorner(s, token, c);
    readCorner(s, form, c);
    readCorner(s, form, c);
    size_t corners = 3;
    while (readCorner(s, form, c) > 0) ++corners;
    return corners - 2;
}

}  // namespace

// ---------------------------------------------------------------------------
// The counting pass
// ---------------------------------------------------------------------------

namespace kiv::internal {

bool deferLine(DeferredLines& deferred, const DeferredKeyword& keyword, const char* at, size_t triangles,
               const char* name, KivError* error) {
    size_t& last = deferred.lastname[keyword.kind];
    if (keyword.repeatsnothing && last && std::strcmp(deferred.names + last - 1, name) == 0) return true;
    const size_t bytes = std::strlen(name) + 1;
    if (!roomFor(deferred.names, deferred.namebytes, bytes, deferred.namecapacity, 4096, "kivReadOBJ",
                 "the deferred lines' names", error))
        return false;
    if (!roomFor(deferred.lines, deferred.count, 1, deferred.capacity, 64, "kivReadOBJ", "the deferred lines", error))
        return false;
    const size_t offset = deferred.namebytes;
    std::memcpy(deferred.names + offset, name, bytes);
    deferred.namebytes += bytes;
    deferred.lines[deferred.count++] = DeferredLine{keyword.kind, NO_TEXT, at, triangles, 0, NO_ENTRY, offset};
    last = offset + 1;
    return true;
}

void releaseDeferred(DeferredLines& deferred) {
    std::free(deferred.lines);
    std::free(deferred.names);
    deferred = DeferredLines();
}

bool countLines(Scanner& s, CountState& state, DeferredLines& deferred, FaceNotes* notes, KivError* error) {
    size_t elements[ELEMENT_KINDS];
    for (int k = 0; k < ELEMENT_KINDS; ++k) elements[k] = state.elements[k];
    size_t triangles = state.triangles;
    bool counted = true;
    char line[TOKEN_LIMIT + 1];
    for (;;) {
        Span token = readKeyword(s);
        if (token.length == 0) break;
        switch (token.text[0]) {
        case 'v': {
            int kind = elementOf(token);
            if (kind == NO_ELEMENT) {
                unknownToken(s, token, error);
                counted = false;
                break;
            }
            ++elements[kind];
            skipLine(s);
            // The run of element lines after it, told from their first bytes.
            while (s.end - s.p >= KEYWORD_LOOK && s.p[0] == 'v' && (kind = lineElement(s.p)) != NO_ELEMENT) {
                ++elements[kind];
                s.p += 2;
                skipLine(s);
            }
            break;
        }
        case 'f':
            do {
                size_t added;
                PlainLine plain;
                if (plainFaceLine(s, plain)) {
                    if (notes) addNote(*notes, s.p, plain.form, plain.signs);
                    added = fanTriangles(plain.words);
                    s.p += plain.length;
                } else {
                    added = countFace(s, readToken(s));
                }
                triangles += added;
            } while (nextFaceLine(s));
            break;
        default:  // the deferred keywords, '#' and everything else
            if (const DeferredKeyword* keyword = deferredKeyword(token)) {
                const char* at = s.p;
                counted = deferLine(deferred, *keyword, at, triangles, readNameBy(keyword->name, s, line), error);
            } else {
                skipLine(s);
            }
            break;
        }
        if (!counted) break;
    }
    for (int k = 0; k < ELEMENT_KINDS; ++k) state.elements[k] = elements[k];
    state.triangles = triangles;
    return counted;
}

}  // namespace kiv::internal

namespace {

// ---------------------------------------------------------------------------
// The filling pass
// ---------------------------------------------------------------------------

// A corner number as an index into an array of `total` elements of which
// `sofar` have been read: negative numbers count back from the last read.
// False for an index outside the array.
inline bool resolveIndex(long long value, unsigned int sofar, unsigned int total, unsigned int* index) {
    if (value >= 1 && value <= static_cast<long long>(total)) {
        *index = static_cast<unsigned int>(value);
        return true;
    }
    long long resolved = value < 0 ? static_cast<long long>(sofar) + 1 + value : value;
    if (value > INT_MAX || value < INT_MIN || resolved < 1 || resolved > static_cast<long long>(total)) return false;
    *index = static_cast<unsigned int>(resolved);
    return true;
}

// The line of a corner's number, or of its face when no corner gave one.
unsigned int lineOfNumber(const Filling& f, const char* at) { return lineOf(*f.scanner, at ? at : f.faceat); }

// The failure for an index outside its array.
void refuseIndex(Filling& f, const char* kind, long long value, const char* at) {
    char number[48];
    if (at) {
        // The number as written: sign and digits, cut when absurdly long.
        size_t length = 0;
        const char* end = f.scanner->end;
        if (at + length < end && (at[length] == '-' || at[length] == '+')) ++length;
        while (at + length < end && isDigit(static_cast<unsigned char>(at[length])) && length < sizeof number - 4)
            ++length;
        std::memcpy(number, at, length);
        std::strcpy(number + length, at + length < end && isDigit(static_cast<unsigned char>(at[length])) ? "..." : "");
    } else {
        std::snprintf(number, sizeof number, "%lld", value);
    }
    unsigned int line = lineOfNumber(f, at);
    setError(f.error, false, line, "kivReadOBJ() failed: \"%s\" line %u: %s index %s out of range.\n",
             f.model->sourcepath, line, kind, number);
}

// The families a face has dropped so far, and where its triangles begin.
struct FaceDrops {
    bool texcoords, normals;
    unsigned int first;  // the face's first triangle number
};

// Drops a family from the face: 0 in its slots of the face's triangles
// stored so far (and, through `drops`, of those still to come).
void dropFamily(Filling& f, FaceDrops& drops, bool texcoords, const char* at) {
    (texcoords ? drops.texcoords : drops.normals) = true;
    ++(texcoords ? f.dropped.texcoordfaces : f.dropped.normalfaces);
    if (!f.dropped.first) f.dropped.first = at ? at : f.faceat;
    for (unsigned int i = drops.first; i < f.state.triangles; ++i) {
        unsigned int* slots = texcoords ? f.model->triangles[i].texcoordindices : f.model->triangles[i].normalindices;
        slots[0] = slots[1] = slots[2] = 0;
    }
}

// Stores one triangle of a face, unless the counted sizes are used up (the
// passes disagree on a malformed line): then it is dropped. False for a
// vertex index outside its array; a texture-coordinate or normal index
// outside drops that family from the whole face.
bool storeTriangle(Filling& f, FaceForm form, FaceDrops& drops, const Corner& a, const Corner& b, const Corner& c) {
    KivModel* model = f.model;
    FillState& state = f.state;
    KivGroup* group = state.group;
    if (!group || state.triangles >= model->trianglecount || group->trianglecount >= group->trianglecapacity) {
        ++f.refused;
        return true;
    }
    KivTriangle& t = model->triangles[state.triangles];
    const Corner* corners[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
        const Corner& corner = *corners[k];
        if (!resolveIndex(corner.v, state.elements[ELEMENT_VERTEX], model->vertexcount, &t.vertexindices[k])) {
            refuseIndex(f, "vertex", corner.v, corner.vat);
            return false;
        }
        if (hasTexcoords(form) && !drops.texcoords &&
            !resolveIndex(corner.t, state.elements[ELEMENT_TEXCOORD], model->texcoordcount, &t.texcoordindices[k]))
            dropFamily(f, drops, true, corner.tat);
        if (hasNormals(form) && !drops.normals &&
            !resolveIndex(corner.n, state.elements[ELEMENT_NORMAL], model->normalcount, &t.normalindices[k]))
            dropFamily(f, drops, false, corner.nat);
    }
    if (drops.texcoords) t.texcoordindices[0] = t.texcoordindices[1] = t.texcoordindices[2] = 0;
    if (drops.normals) t.normalindices[0] = t.normalindices[1] = t.normalindices[2] = 0;
    group->triangles[group->trianglecount++] = state.triangles++;
    return true;
}

// `token` is the face's first corner.
bool fillFace(Filling& f, Scanner& s, Span token) {
    Corner first, previous, next;
    FaceDrops drops{false, false, f.state.triangles};
    FaceForm form = readFirstCorner(s, token, first);
    previous = first;
    readCorner(s, form, previous);
    next = previous;
    readCorner(s, form, next);
    if (!storeTriangle(f, form, drops, first, previous, next)) return false;
    for (;;) {
        previous = next;
        if (readCorner(s, form, next) == 0) return true;
        if (!storeTriangle(f, form, drops, first, previous, next)) return false;
    }
}

// A noted face's indices, side by side in text order.
struct PlainFace {
    FaceForm form;
    int corners;
    uint32_t numbers[PLAIN_NUMBER_ROOM];
};

// The indices of a face the counting pass noted as plain, s.p just after
// its keyword; on success s.p moves to its line end. False, with nothing
// changed, where an index is not a plain one inside its array.
KIV_ALWAYS_INLINE bool readNotedFace(const Filling& f, Scanner& s, FaceForm form, bool signs, PlainFace& face) {
    if (s.end - s.p < PLAIN_LINE_READ) return false;
    Bits128 digit;
    const unsigned int length = plainLineDigits(s.p, digit);
    if (length == 0) return false;
    // The counts relative indices go back from.
    uint32_t sofar[3] = {0, 0, 0};
    if (signs) {
        sofar[0] = f.state.elements[ELEMENT_VERTEX];
        sofar[1] = f.state.elements[ELEMENT_TEXCOORD];
        sofar[2] = f.state.elements[ELEMENT_NORMAL];
    }
    if (!plainLineIndices(s.p, digit, signs, form, f.limits, sofar, face.numbers, face.corners)) return false;
    face.form = form;
    s.p += length;
    return true;
}

// The triangles of a fan that find room, the others refused.
KIV_NOINLINE unsigned int refuseTriangles(Filling& f, unsigned int triangles, unsigned int room) {
    f.refused += triangles - room;
    return room;
}

// Stores the fan of a noted face of at least three corners, as fillFace
// builds it: the slots of the face's form, the others left as they are;
// the triangles beyond the counted sizes are dropped as there. The counters
// are kept in locals: the stores of indices could alias them.
template <bool texcoords, bool normals>
KIV_ALWAYS_INLINE void storeFan(Filling& f, int count, const uint32_t* numbers) {
    constexpr int width = numbersPerCorner(texcoords, normals);
    KivModel* model = f.model;
    KivGroup* group = f.state.group;
    const unsigned int stored = f.state.triangles;
    const unsigned int listed = group->trianglecount;
    unsigned int triangles = static_cast<unsigned int>(count - 2);
    unsigned int room = model->trianglecount - stored;
    if (group->trianglecapacity - listed < room) room = group->trianglecapacity - listed;
    if (triangles > room) triangles = refuseTriangles(f, triangles, room);
    KivTriangle* tri = model->triangles + stored;
    unsigned int* list = group->triangles + listed;
    const uint32_t* first = numbers;
    const uint32_t* b = first + width;
    for (unsigned int i = 0; i < triangles; ++i, ++tri, b += width) {
        const uint32_t* c = b + width;
        tri->vertexindices[0] = first[0];
        tri->vertexindices[1] = b[0];
        tri->vertexindices[2] = c[0];
        if (texcoords) {
            tri->texcoordindices[0] = first[1];
            tri->texcoordindices[1] = b[1];
            tri->texcoordindices[2] = c[1];
        }
        if (normals) {
            tri->normalindices[0] = first[width - 1];
            tri->normalindices[1] = b[width - 1];
            tri->normalindices[2] = c[width - 1];
        }
        list[i] = stored + i;
    }
    f.state.triangles = stored + triangles;
    group->trianglecount = listed + triangles;
}

inline void storePlainFace(Filling& f, PlainFace& face) {
    if (!f.state.group) {
        refuseTriangles(f, 1, 0);
        return;
    }
    int count = face.corners;
    // A short face is one triangle, its missing corners repeating the last.
    const int width = numbersPerCorner(face.form);
    for (; count < 3; ++count)
        std::memcpy(face.numbers + width * count, face.numbers + width * (count - 1), width * sizeof(uint32_t));
    switch (face.form) {
    case FORM_V: storeFan<false, false>(f, count, face.numbers); break;
    case FORM_VT: storeFan<true, false>(f, count, face.numbers); break;
    case FORM_VN: storeFan<false, true>(f, count, face.numbers); break;
    case FORM_VTN: storeFan<true, true>(f, count, face.numbers); break;
    }
}

// The next element of kind `kind` in its 1-based array, or a scratch slot
// once the elements up to the stretch's end are stored.
KIV_NOINLINE float* refuseElement(Filling& f, float* scratch) {
    ++f.refused;
    return scratch;
}

inline float* nextElement(Filling& f, int kind, float* scratch) {
    const ElementArray& row = ELEMENTS[kind];
    float* array = f.model->*row.array;
    unsigned int& stored = f.state.elements[kind];
    if (!array || stored >= f.ends.elements[kind]) return refuseElement(f, scratch);
    ++stored;
    return array + static_cast<size_t>(row.width) * stored;
}

// An element's floats, read with the width as a constant where it is one
// of the usual.
inline void readElement(Scanner& s, float* values, int width) {
    switch (width) {
    case 2: readFloats(s, values, 2); break;
    case 3: readFloats(s, values, 3); break;
    default: readFloats(s, values, width); break;
    }
}

// The group of the faces from `at` on: that decided for the last g or
// usemtl line before it (the mtllib lines passed over on the way).
KIV_NOINLINE void takeDecisions(Filling& f, const char* at) {
    const DeferredLine* line = f.next;
    for (; line < f.last && line->at < at; ++line)
        if (line->kind != DEFERRED_LIBRARY) f.state.group = fillGroup(f.groups, line->decided, line->copy);
    f.next = line;
}

}  // namespace

namespace kiv::internal {

bool fillLines(Filling& f, Scanner& s, NoteReader& notes) {
    char line[TOKEN_LIMIT + 1];
    float scratch[mostElementWidth()];
    PlainFace face;
    for (;;) {
        Span token = readKeyword(s);
        if (token.length == 0) break;
        switch (token.text[0]) {
        case 'v': {
            int kind = elementOf(token);
            if (kind == NO_ELEMENT) {
                skipLine(s);
                break;
            }
            for (;;) {
                readElement(s, nextElement(f, kind, scratch), ELEMENTS[kind].width);
                // The next element line when it follows at once, its keyword
                // told from its first bytes.
                const char* p = s.p;
                if (s.end - p < LINE_START_LOOK || p[0] != '\n' || p[1] != 'v') break;
                kind = lineElement(p + 1);
                if (kind == NO_ELEMENT) break;
                s.p = p + 1 + (kind == ELEMENT_VERTEX ? 1 : 2);
            }
            break;
        }
        case 'f':
            if (f.next < f.last && f.next->at < token.text) takeDecisions(f, token.text);
            f.faceat = token.text;
            do {
                if (notes.covers(s.p) && readNotedFace(f, s, notes.form, notes.signs, face)) {
                    storePlainFace(f, face);
                } else if (!fillFace(f, s, readToken(s))) {
                    return false;
                }
            } while (nextFaceLine(s, &f.faceat));
            break;
        default:  // the deferred keywords, '#' and everything else
            // A deferred line, which the merge has carried out, is read as
            // the counting pass reads it (its faces' groups are decided).
            if (const DeferredKeyword* keyword = deferredKeyword(token); keyword && !keyword->fillingskipsline)
                readRestOfLine(s, line);
            else
                skipLine(s);
            break;
        }
    }
    return true;
}

}  // namespace kiv::internal

namespace {

// The one warning for the faces whose texture coordinates or normals were
// dropped.
void warnDropped(const KivModel* model, const char* text, const Dropped& dropped) {
    if (dropped.texcoordfaces == 0 && dropped.normalfaces == 0) return;
    kiv::internal::sendMessage(
        KIV_WARNING, kiv::internal::STREAM_OUTPUT,
        "kivReadOBJ() warning: \"%s\": texture coordinates dropped from %u face%s, normals from %u face%s (index 0 "
        "or out of range), the first on line %u.\n",
        model->sourcepath, dropped.texcoordfaces, dropped.texcoordfaces == 1 ? "" : "s", dropped.normalfaces,
        dropped.normalfaces == 1 ? "" : "s", lineOf(Scanner{text, text, text}, dropped.first));
}

}  // namespace

namespace kiv::internal {

Filling startFilling(KivModel* model, const Scanner* scanner, KivError* error, FillGroups groups) {
    return Filling{model,
                   scanner,
                   error,
                   FillState{{}, 0, nullptr},
                   modelEnds(model),
                   scanner->begin,
                   Dropped{0, 0, nullptr},
                   indexLimits(model->vertexcount, model->texcoordcount, model->normalcount),
                   0,
                   nullptr,
                   nullptr,
                   groups};
}

void finishFill(KivModel* model, const char* text, unsigned int triangles, const Dropped& dropped) {
    // Faces the counting pass saw and this one did not leave no unfilled
    // triangles behind: the groups hold exactly the triangles stored.
    if (triangles < model->trianglecount) model->trianglecount = triangles;
    warnDropped(model, text, dropped);
}

}  // namespace kiv::internal
