// Wavefront OBJ reader: the whole file in memory, a counting pass that sizes
// every array and creates the groups, then a filling pass over the same text.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kiv/check.h"
#include "kiv/file_buffer.h"
#include "kiv/kiv.h"
#include "kiv/large_array.h"
#include "kiv/text_scan.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

using textscan::Scanner;
using textscan::Span;

// How the corners of a face are written; the first corner decides.
enum FaceForm { FORM_V, FORM_VT, FORM_VN, FORM_VTN };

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
    if (!textscan::readInteger(s, &c.v, &c.vat)) return 0;
    switch (form) {
    case FORM_V: return 1;
    case FORM_VN:
        if (!textscan::matchChar(s, '/') || !textscan::matchChar(s, '/')) return 1;
        return textscan::readInteger(s, &c.n, &c.nat) ? 2 : 1;
    case FORM_VT:
        if (!textscan::matchChar(s, '/')) return 1;
        return textscan::readInteger(s, &c.t, &c.tat) ? 2 : 1;
    case FORM_VTN:
        if (!textscan::matchChar(s, '/')) return 1;
        if (!textscan::readInteger(s, &c.t, &c.tat)) return 1;
        if (!textscan::matchChar(s, '/')) return 2;
        return textscan::readInteger(s, &c.n, &c.nat) ? 3 : 2;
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
// for n corners, one when fewer.
unsigned int countFace(Scanner& s, Span token) {
    Corner c;
    FaceForm form = readFirstCorner(s, token, c);
    readCorner(s, form, c);
    readCorner(s, form, c);
    unsigned int triangles = 1;
    while (readCorner(s, form, c) > 0) ++triangles;
    return triangles;
}

// The common face, read in one sweep: every corner complete in the form of
// the first, on one line that a line end closes, the next line beginning with
// no number. Anything else (a corner short of numbers, blanks inside a
// corner, a face running on to the next line, a long token, many corners)
// makes readFaceFast give up before it has changed anything, and the exact
// reader above takes the face from its start. Loops stop at the line end, so
// the caller only has to know that one comes: `s.p` stands before `lastnewline`.
constexpr int FAST_CORNERS = 32;

// What the counting pass keeps of such a face.
struct FastFace {
    FaceForm form;
    int count;
    const char* resume;  // where the exact reader would stand after the face
};

inline bool isLineBlank(char c) {
    // One test of a bit: ' ', '\t', '\v', '\f' and '\r'.
    const unsigned char u = static_cast<unsigned char>(c);
    return u <= ' ' && ((0x100003A00ULL >> u) & 1);
}

// The blanks of a line, the usual single space first.
inline const char* skipLineBlanks(const char* q) {
    q += *q == ' ';
    while (isLineBlank(*q)) ++q;
    return q;
}

inline bool startsNumber(char c) { return textscan::isDigit(static_cast<unsigned char>(c)) || c == '-' || c == '+'; }

// [sign] digits, as readInteger takes them, with no bounds check but the
// 8-byte loads': a line end follows somewhere.
inline bool fastNumber(const char*& q, const char* end, long long& value) {
    const char* r = q;
    bool negative = false;
    if (*r == '-' || *r == '+') {
        negative = *r == '-';
        ++r;
    }
    if (end - r >= 8) {
        uint64_t run;
        unsigned int length = textscan::digitRun8(r, &run);
        if (length == 0) return false;
        if (length < 8) {
            value = negative ? -static_cast<long long>(run) : static_cast<long long>(run);
            q = r + length;
            return true;
        }
    }
    if (!textscan::isDigit(static_cast<unsigned char>(*r))) return false;
    long long magnitude = 0;
    do {
        if (magnitude < textscan::INDEX_CEILING) magnitude = magnitude * 10 + (*r - '0');
        ++r;
    } while (textscan::isDigit(static_cast<unsigned char>(*r)));
    value = negative ? -magnitude : magnitude;
    q = r;
    return true;
}

// The numbers after the vertex number of a corner in `form`, q standing just
// after the vertex number; false when the corner is not complete.
inline bool fastCornerTail(const char*& q, const char* end, FaceForm form, Corner& c) {
    switch (form) {
    case FORM_V: return true;
    case FORM_VN:
        if (q[0] != '/' || q[1] != '/') return false;
        q += 2;
        c.nat = q;
        return fastNumber(q, end, c.n);
    case FORM_VT:
        if (*q != '/') return false;
        ++q;
        c.tat = q;
        return fastNumber(q, end, c.t);
    case FORM_VTN:
        if (*q != '/') return false;
        ++q;
        c.tat = q;
        if (!fastNumber(q, end, c.t) || *q != '/') return false;
        ++q;
        c.nat = q;
        return fastNumber(q, end, c.n);
    }
    return false;
}

// `s.p` stands just after the f keyword. Each corner goes to
// sink.take(k, form, corner), which may give up on it too.
template <typename Sink>
bool readFaceFast(const Scanner& s, FastFace& face, Sink& sink) {
    const char* q = s.p;
    const char* end = s.end;
    q = skipLineBlanks(q);
    const char* token = q;
    Corner c{0, 0, 0, q, nullptr, nullptr};
    if (!fastNumber(q, end, c.v)) return false;
    FaceForm form = FORM_V;
    if (*q == '/') {
        ++q;
        if (*q == '/') {
            ++q;
            c.nat = q;
            if (!fastNumber(q, end, c.n)) return false;
            form = FORM_VN;
        } else {
            c.tat = q;
            if (!fastNumber(q, end, c.t)) return false;
            form = FORM_VT;
            if (*q == '/') {
                ++q;
                c.nat = q;
                if (!fastNumber(q, end, c.n)) return false;
                form = FORM_VTN;
            }
        }
    }
    if (!textscan::isBlank(static_cast<unsigned char>(*q)) || q - token > static_cast<long>(textscan::TOKEN_LIMIT))
        return false;
    if (!sink.take(0, form, c)) return false;
    int count = 1;
    for (;;) {
        q = skipLineBlanks(q);
        if (*q == '\n') {
            const char* r = q + 1;
            while (r < s.end && textscan::isBlank(static_cast<unsigned char>(*r))) ++r;
            if (r < s.end && startsNumber(*r)) return false;
            break;
        }
        if (!startsNumber(*q)) break;
        const char* at = q;
        if (!fastNumber(q, end, c.v)) break;  // a lone sign ends the face as a failed read does
        c.vat = at;
        if (!fastCornerTail(q, end, form, c)) return false;
        if (count == FAST_CORNERS || !sink.take(count, form, c)) return false;
        ++count;
    }
    face.form = form;
    face.count = count;
    face.resume = q;
    return true;
}

// The counting pass wants only the number of corners.
struct CountingSink {
    bool take(int, FaceForm, const Corner&) { return true; }
};

#ifdef __SSE2__
// Bit masks over the 128 bytes from a point of the text, bit i for byte i;
// lines under 64 bytes are worked on in 64 bits.
__extension__ typedef unsigned __int128 LineMask128;

inline int bitCount(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

inline int bitCount(LineMask128 x) {
    return bitCount(static_cast<uint64_t>(x)) + bitCount(static_cast<uint64_t>(x >> 64));
}

// The bit just after each run of `digit` that begins at a bit of `runs`:
// adding a run's first bit carries through the run and stops after it.
template <typename Mask>
inline Mask afterRuns(Mask digit, Mask runs) {
    return (digit + runs) & ~digit;
}

// The form shared by every word of a line of `length` bytes (bit i for
// byte i, under the width of Mask) of digits, slashes and spaces, the first
// a space, and the number of words: false when some word is not digits with
// the slashes of the first word's form between them: none (v); one (v/t);
// two apart (v/t/n); two together (v//n). Every slash stands inside a word
// with a digit on either side (or, for v//n, the pair does), so a word's
// digit runs are found run after run from the word starts, each by one
// addition for the whole line.
template <typename Mask>
__attribute__((always_inline)) inline bool lineForm(Mask digit, Mask slash, Mask space, unsigned int length,
                                                    FaceForm& form, int& words) {
    const Mask line = (Mask{1} << length) - 1;
    if (((digit | slash | space) & line) != line || !(space & 1)) return false;
    const Mask word = (digit | slash) & line;
    const Mask starts = word & ~(word << 1);
    const Mask ends = word & ~(word >> 1);
    slash &= line;
    digit &= line;
    if (starts == 0 || (slash & (starts | ends)) != 0) return false;
    if (slash == 0) {
        form = FORM_V;
    } else {
        // After the vertex number: the first slash of every word.
        const Mask first = afterRuns(digit, starts);
        const Mask pairs = slash & (slash >> 1);
        if (pairs != 0) {
            if (first != pairs || slash != (pairs | (pairs << 1))) return false;
            form = FORM_VN;
        } else if (slash == first) {
            form = FORM_VT;
        } else {
            if (slash != (first | afterRuns(digit, first << 1))) return false;
            form = FORM_VTN;
        }
    }
    words = bitCount(starts);
    return true;
}

// The masks of 16 bytes at p, at bit `shift` on.
template <typename Mask>
inline void addLineMasks(const char* p, int shift, Mask& digit, Mask& slash, Mask& space, Mask& newline) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const __m128i isdigit = _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset);
    digit |= static_cast<Mask>(static_cast<unsigned>(_mm_movemask_epi8(isdigit))) << shift;
    slash |= static_cast<Mask>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('/')))))
             << shift;
    space |= static_cast<Mask>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')))))
             << shift;
    newline |= static_cast<Mask>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')))))
               << shift;
}

// A face on a plain line: under 128 bytes of digits, slashes and spaces
// before the line end, every corner in the form of the first, the next line
// not beginning with a number. Those are faces readFaceFast takes whole, and
// on them it finds as many corners as there are words and stops at the line
// end; here that is found from bit masks of the whole line at once rather
// than number by number, each of which would wait on the one before.
// Anything else returns false and the face goes the number-by-number way.
// `s.p` stands just after the f keyword.
struct PlainLine {
    FaceForm form;
    int words;
    unsigned int length;  // bytes before the line end
    uint64_t digit;       // the digits' bits, when the line is under 64 bytes
};

// The next line must not begin with a number: it would continue the face.
inline bool endsTheFace(const Scanner& s, const char* newline) {
    const char* r = newline + 1;
    while (r < s.end && textscan::isBlank(static_cast<unsigned char>(*r))) ++r;
    return r == s.end || !startsNumber(*r);
}

// A plain line of 64 to 127 bytes: the masks of bytes 64 to 127 beside
// those of the first 64.
__attribute__((noinline)) bool plainLongFaceLine(const Scanner& s, uint64_t digit, uint64_t slash, uint64_t space,
                                                 PlainLine& plain) {
    const char* p = s.p;
    uint64_t highdigit = 0, highslash = 0, highspace = 0, highnewline = 0;
    for (int i = 0; i < 4; ++i) addLineMasks(p + 64 + 16 * i, 16 * i, highdigit, highslash, highspace, highnewline);
    if (highnewline == 0) return false;
    const unsigned int length = 64 + static_cast<unsigned int>(__builtin_ctzll(highnewline));
    const auto wide = [](uint64_t low, uint64_t high) {
        return static_cast<LineMask128>(low) | (static_cast<LineMask128>(high) << 64);
    };
    if (!lineForm<LineMask128>(wide(digit, highdigit), wide(slash, highslash), wide(space, highspace), length,
                               plain.form, plain.words) ||
        !endsTheFace(s, p + length))
        return false;
    plain.digit = 0;
    plain.length = length;
    return true;
}

__attribute__((always_inline)) inline bool plainFaceLine(const Scanner& s, PlainLine& plain) {
    const char* p = s.p;
    if (s.end - p < 128) return false;
    // Most lines end in the first 32 or 48 bytes, nearly all in the first 64.
    uint64_t digit = 0, slash = 0, space = 0, newline = 0;
    addLineMasks(p, 0, digit, slash, space, newline);
    addLineMasks(p + 16, 16, digit, slash, space, newline);
    if (!newline) {
        addLineMasks(p + 32, 32, digit, slash, space, newline);
        if (!newline) {
            addLineMasks(p + 48, 48, digit, slash, space, newline);
            if (!newline) return plainLongFaceLine(s, digit, slash, space, plain);
        }
    }
    const unsigned int length = static_cast<unsigned int>(__builtin_ctzll(newline));
    if (!lineForm<uint64_t>(digit, slash, space, length, plain.form, plain.words) || !endsTheFace(s, p + length))
        return false;
    plain.digit = digit & ((uint64_t{1} << length) - 1);
    plain.length = length;
    return true;
}

#endif

// What the counting pass learnt of the plain face lines under 64 bytes,
// handed to the filling pass so that it need not check them again: for each,
// in text order, its distance from the one before (the first from the start
// of the text) and its form, (distance << 2 | form) in 7-bit groups, low
// first, the top bit marking that another follows. A hint speaks of a
// position in the text, so the filling pass trusts it only for a face that
// stands exactly there: where the passes disagree on a malformed line, a
// face without its hint is simply checked again.
struct FaceHints {
    unsigned char* bytes = nullptr;
    size_t length = 0;
    size_t capacity = 0;
    const char* last = nullptr;  // the position of the last hint written
};

void releaseHints(FaceHints& hints) {
    std::free(hints.bytes);
    hints = FaceHints();
}

// Notes a plain face line at `at` (where its keyword ends). A hint that
// finds no room is dropped and ends the hints: those after it would count
// from the wrong place.
void addHint(FaceHints& hints, const char* at, FaceForm form) {
    if (hints.length + 10 > hints.capacity) {
        if (hints.capacity == SIZE_MAX) return;
        size_t capacity = hints.capacity ? 2 * hints.capacity : 4096;
        unsigned char* grown = static_cast<unsigned char*>(std::realloc(hints.bytes, capacity));
        if (!grown) {
            hints.capacity = SIZE_MAX;
            return;
        }
        hints.bytes = grown;
        hints.capacity = capacity;
    }
    uint64_t value = static_cast<uint64_t>(at - hints.last) << 2 | form;
    while (value >= 0x80) {
        hints.bytes[hints.length++] = static_cast<unsigned char>(value | 0x80);
        value >>= 7;
    }
    hints.bytes[hints.length++] = static_cast<unsigned char>(value);
    hints.last = at;
}

// The filling pass's walk through the hints: `next` is the position of the
// next hinted face (null after the last), `form` its form.
struct HintReader {
    const unsigned char* p;
    const unsigned char* end;
    const char* next;
    FaceForm form;

    void advance() {
        if (p == end) {
            next = nullptr;
            return;
        }
        uint64_t value = 0;
        for (unsigned int shift = 0; p != end; shift += 7) {
            const unsigned char byte = *p++;
            value |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) break;
        }
        next += value >> 2;
        form = static_cast<FaceForm>(value & 3);
    }

    // Whether the face whose keyword ends at `at` has a hint; hints of
    // faces this pass never met are passed over.
    bool covers(const char* at) {
        while (next && next < at) advance();
        return next == at;
    }
};

HintReader readHints(const FaceHints& hints, const char* text) {
    HintReader reader{hints.bytes, hints.bytes + hints.length, text, FORM_V};
    reader.advance();
    return reader;
}

// The next token, as readToken finds it; keywords of one or two characters,
// nearly every line's, are told from two looks rather than a walk.
inline Span readKeyword(Scanner& s) {
    textscan::skipBlanks(s);
    const char* p = s.p;
    if (s.end - p >= 3) {
        size_t length = textscan::isBlank(static_cast<unsigned char>(p[1]))   ? 1
                        : textscan::isBlank(static_cast<unsigned char>(p[2])) ? 2
                                                                              : 0;
        if (length) {
            s.p = p + length;
            return Span{p, length};
        }
    }
    return textscan::readToken(s);
}

// Whether the next line, right after the line end s.p stands at, is
// another face: "f" and a blank, the keyword readKeyword would find there.
// Then s.p moves past the keyword, and *keyword (when given) is set to it.
inline bool nextFaceLine(Scanner& s, const char** keyword = nullptr) {
    const char* p = s.p;
    if (s.end - p < 3 || p[0] != '\n' || p[1] != 'f' || p[2] != ' ') return false;
    if (keyword) *keyword = p + 1;
    s.p = p + 2;
    return true;
}

void unknownToken(const Scanner& s, Span token, KivError* error) {
    textscan::setError(error, true, textscan::lineOf(s, token.text), "kivFirstPass(): Unknown token \"%.*s\".\n",
                       static_cast<int>(token.length), token.text);
}

// The group name: the rest of the line as read less its last character.
size_t readGroupName(Scanner& s, char name[textscan::TOKEN_LIMIT + 1]) {
    size_t length = textscan::readRestOfLine(s, name);
    if (length > 0) --length;
    name[length] = '\0';
    return length;
}

// The name argument of mtllib and usemtl, NUL-terminated in place.
const char* readNameArgument(Scanner& s, char line[textscan::TOKEN_LIMIT + 1]) {
    size_t length = textscan::readRestOfLine(s, line);
    Span name = textscan::nameArgument(line, length);
    char* start = const_cast<char*>(name.text);
    start[name.length] = '\0';
    return start;
}

// What the filling pass carries from line to line.
struct Filling {
    KivModel* model;
    const Scanner* scanner;
    KivError* error;
    KivGroup* group;        // current group, null when the model has none
    unsigned int material;  // current material
    unsigned int vertices;  // elements stored so far
    unsigned int normals;
    unsigned int texcoords;
    unsigned int triangles;
    const char* faceat;  // the face being read, for messages on numbers it lacks
};

// A corner number as an index into an array of `total` elements of which
// `sofar` have been read: negative numbers count back from the last read.
bool resolveIndexSlow(Filling& f, long long value, const char* at, unsigned int sofar, unsigned int total,
                      const char* kind, unsigned int* index) {
    long long resolved = value < 0 ? static_cast<long long>(sofar) + 1 + value : value;
    if (value > INT_MAX || value < INT_MIN || resolved < 1 || resolved > static_cast<long long>(total)) {
        char number[48];
        if (at) {
            // The number as written: sign and digits, cut when absurdly long.
            size_t length = 0;
            const char* end = f.scanner->end;
            if (at + length < end && (at[length] == '-' || at[length] == '+')) ++length;
            while (at + length < end && textscan::isDigit(static_cast<unsigned char>(at[length])) &&
                   length < sizeof number - 4)
                ++length;
            std::memcpy(number, at, length);
            std::strcpy(number + length,
                        at + length < end && textscan::isDigit(static_cast<unsigned char>(at[length])) ? "..." : "");
        } else {
            std::snprintf(number, sizeof number, "%lld", value);
        }
        unsigned int line = textscan::lineOf(*f.scanner, at ? at : f.faceat);
        textscan::setError(f.error, false, line, "kivReadOBJ() failed: \"%s\" line %u: %s index %s out of range.\n",
                           f.model->sourcepath, line, kind, number);
        return false;
    }
    *index = static_cast<unsigned int>(resolved);
    return true;
}

// The usual index, positive and inside, without a call.
inline bool resolveIndex(Filling& f, long long value, const char* at, unsigned int sofar, unsigned int total,
                         const char* kind, unsigned int* index) {
    if (value >= 1 && value <= static_cast<long long>(total)) {
        *index = static_cast<unsigned int>(value);
        return true;
    }
    return resolveIndexSlow(f, value, at, sofar, total, kind, index);
}

// Stores one triangle of a face, unless the counted sizes are used up (the
// passes disagree on a malformed line): then it is dropped.
bool storeTriangle(Filling& f, FaceForm form, const Corner& a, const Corner& b, const Corner& c) {
    KivModel* model = f.model;
    KivGroup* group = f.group;
    if (!group || f.triangles >= model->trianglecount || group->trianglecount >= group->trianglecapacity) return true;
    KivTriangle& t = model->triangles[f.triangles];
    const Corner* corners[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
        const Corner& corner = *corners[k];
        if (!resolveIndex(f, corner.v, corner.vat, f.vertices, model->vertexcount, "vertex", &t.vertexindices[k]))
            return false;
        if ((form == FORM_VT || form == FORM_VTN) &&
            !resolveIndex(f, corner.t, corner.tat, f.texcoords, model->texcoordcount, "texture coordinate",
                          &t.texcoordindices[k]))
            return false;
        if ((form == FORM_VN || form == FORM_VTN) &&
            !resolveIndex(f, corner.n, corner.nat, f.normals, model->normalcount, "normal", &t.normalindices[k]))
            return false;
    }
    group->triangles[group->trianglecount++] = f.triangles++;
    return true;
}

// `token` is the face's first corner.
bool fillFace(Filling& f, Scanner& s, Span token) {
    Corner first, previous, next;
    FaceForm form = readFirstCorner(s, token, first);
    previous = first;
    readCorner(s, form, previous);
    next = previous;
    readCorner(s, form, next);
    if (!storeTriangle(f, form, first, previous, next)) return false;
    for (;;) {
        previous = next;
        if (readCorner(s, form, next) == 0) return true;
        if (!storeTriangle(f, form, first, previous, next)) return false;
    }
}

// resolveIndex without a message: false where it would report one.
inline bool resolveQuietly(long long value, unsigned int sofar, unsigned int total, unsigned int* index) {
    if (value >= 1 && value <= static_cast<long long>(total)) {
        *index = static_cast<unsigned int>(value);
        return true;
    }
    long long resolved = value < 0 ? static_cast<long long>(sofar) + 1 + value : value;
    if (value > INT_MAX || value < INT_MIN || resolved < 1 || resolved > static_cast<long long>(total)) return false;
    *index = static_cast<unsigned int>(resolved);
    return true;
}

// The numbers a corner of `form` carries.
constexpr int numbersPerCorner(bool texcoords, bool normals) { return 1 + texcoords + normals; }

inline int numbersPerCorner(FaceForm form) {
    return numbersPerCorner(form == FORM_VT || form == FORM_VTN, form == FORM_VN || form == FORM_VTN);
}

// The filling pass's face as readFaceFast sweeps it: every corner resolved
// as it is read, its numbers side by side in text order (vertex, then
// texture coordinate, then normal, as the form carries them). A number that
// does not resolve gives the face up, and the exact reader reports it, or
// finds it in a corner no stored triangle uses.
struct ResolvingSink {
    const Filling& f;
    // Room for four more: the plain-line path stores four at a time.
    unsigned int numbers[3 * FAST_CORNERS + 4];

    bool take(int k, FaceForm form, const Corner& c) {
        const KivModel* model = f.model;
        unsigned int* corner = numbers + numbersPerCorner(form) * k;
        if (!resolveQuietly(c.v, f.vertices, model->vertexcount, corner++)) return false;
        if ((form == FORM_VT || form == FORM_VTN) && !resolveQuietly(c.t, f.texcoords, model->texcoordcount, corner++))
            return false;
        if ((form == FORM_VN || form == FORM_VTN) && !resolveQuietly(c.n, f.normals, model->normalcount, corner))
            return false;
        return true;
    }
};

// Stores the fan of a face of at least three corners read in one sweep, as
// fillFace builds it: the slots of the face's form, the others left as they
// are; the triangles beyond the counted sizes are dropped as there. The
// counters are kept in locals: the stores of indices could alias them.
template <bool texcoords, bool normals>
__attribute__((always_inline)) inline void storeFan(Filling& f, int count, const ResolvingSink& corners) {
    constexpr int width = numbersPerCorner(texcoords, normals);
    KivModel* model = f.model;
    KivGroup* group = f.group;
    const unsigned int stored = f.triangles;
    const unsigned int listed = group->trianglecount;
    unsigned int triangles = static_cast<unsigned int>(count - 2);
    unsigned int room = model->trianglecount - stored;
    if (group->trianglecapacity - listed < room) room = group->trianglecapacity - listed;
    if (triangles > room) triangles = room;
    KivTriangle* tri = model->triangles + stored;
    unsigned int* list = group->triangles + listed;
    const unsigned int* first = corners.numbers;
    const unsigned int* b = first + width;
    for (unsigned int i = 0; i < triangles; ++i, ++tri, b += width) {
        const unsigned int* c = b + width;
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
    f.triangles = stored + triangles;
    group->trianglecount = listed + triangles;
}

inline void storeFace(Filling& f, const FastFace& face, ResolvingSink& corners) {
    if (!f.group) return;
    int count = face.count;
    // A short face is one triangle, its missing corners repeating the last.
    const int width = numbersPerCorner(face.form);
    for (; count < 3; ++count)
        std::memcpy(corners.numbers + width * count, corners.numbers + width * (count - 1),
                    width * sizeof(unsigned int));
    switch (face.form) {
    case FORM_V: storeFan<false, false>(f, count, corners); break;
    case FORM_VT: storeFan<true, false>(f, count, corners); break;
    case FORM_VN: storeFan<false, true>(f, count, corners); break;
    case FORM_VTN: storeFan<true, true>(f, count, corners); break;
    }
}

#ifdef __SSE2__
// The number starting at bit `at` of a plain line's masks, `length` digits,
// as combineDigitLanes takes it: in the top bytes of its lane, zeros in
// front.
inline __m128i numberLane(const char* p, unsigned int at, unsigned int length) {
    const __m128i digits = _mm_sub_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + at)), _mm_set1_epi8('0'));
    return _mm_sll_epi64(digits, _mm_cvtsi32_si128(static_cast<int>(64 - 8 * length)));
}

// The numbers of a plain line under 64 bytes in `form`, taken straight from
// its digits' bits with no sign, blank or end to look for, four at a time.
// False for a number of eight or more digits or one that is no index into
// its array: the face then goes the number-by-number way.
template <bool texcoords, bool normals>
__attribute__((always_inline)) inline bool maskedCornersOf(const Filling& f, const char* p, uint64_t digit, int& count,
                                                           ResolvingSink& corners) {
    constexpr int width = numbersPerCorner(texcoords, normals);
    const KivModel* model = f.model;
    uint64_t starts = digit & ~(digit << 1);
    // The largest index of each number's array, four numbers at a time; with
    // three numbers a corner the pattern moves on by one slot each time.
    const int v = static_cast<int>(model->vertexcount);
    const int t = static_cast<int>(model->texcoordcount);
    const int n = static_cast<int>(model->normalcount);
    __m128i limit = width == 1   ? _mm_set1_epi32(v)
                    : width == 2 ? _mm_setr_epi32(v, texcoords ? t : n, v, texcoords ? t : n)
                                 : _mm_setr_epi32(v, t, n, v);
    __m128i next = _mm_setr_epi32(t, n, v, t);
    __m128i after = _mm_setr_epi32(n, v, t, n);
    // A run of eight digits or more anywhere: three shifts find it.
    uint64_t long8 = digit & (digit >> 1);
    long8 &= long8 >> 2;
    if (long8 & (long8 >> 4)) return false;
    unsigned int* into = corners.numbers;
    while (starts) {
        __m128i lanes[4];
        int filled = 0;
        for (int j = 0; j < 4; ++j) {
            lanes[j] = _mm_setzero_si128();
            if (!starts) continue;
            const unsigned int at = static_cast<unsigned int>(__builtin_ctzll(starts));
            starts &= starts - 1;
            lanes[j] = numberLane(p, at, static_cast<unsigned int>(__builtin_ctzll(~(digit >> at))));
            ++filled;
        }
        const __m128i values =
            textscan::combineDigitLanes(_mm_unpacklo_epi64(lanes[0], lanes[1]), _mm_unpacklo_epi64(lanes[2], lanes[3]),
                                        _mm_set1_epi32(0x0001000A));  // 10, 1
        // Each in 1 to its limit (the values stay far below 2^31); the lanes
        // past the last number do not count.
        const __m128i outside =
            _mm_or_si128(_mm_cmpeq_epi32(values, _mm_setzero_si128()), _mm_cmpgt_epi32(values, limit));
        if (_mm_movemask_ps(_mm_castsi128_ps(outside)) & ((1 << filled) - 1)) return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(into), values);
        into += filled;
        if (width == 3) {
            const __m128i turned = limit;
            limit = next;
            next = after;
            after = turned;
        }
    }
    count = static_cast<int>(into - corners.numbers) / width;
    return true;
}

// The same in `form`.
__attribute__((always_inline)) inline bool maskedCorners(const Filling& f, const char* p, uint64_t digit, FaceForm form,
                                                         FastFace& face, ResolvingSink& corners) {
    face.form = form;
    switch (form) {
    case FORM_V: return maskedCornersOf<false, false>(f, p, digit, face.count, corners);
    case FORM_VT: return maskedCornersOf<true, false>(f, p, digit, face.count, corners);
    case FORM_VN: return maskedCornersOf<false, true>(f, p, digit, face.count, corners);
    case FORM_VTN: return maskedCornersOf<true, true>(f, p, digit, face.count, corners);
    }
    return false;
}

// The filling pass's face on a plain line under 64 bytes.
bool fillFaceLine(const Filling& f, const Scanner& s, FastFace& face, ResolvingSink& corners) {
    PlainLine plain;
    if (!plainFaceLine(s, plain) || plain.length >= 64) return false;
    face.resume = s.p + plain.length;
    return maskedCorners(f, s.p, plain.digit, plain.form, face, corners);
}

// The same for a face the counting pass has already found plain: only the
// digits and the line end are looked for.
bool fillHintedFaceLine(const Filling& f, const Scanner& s, FaceForm form, FastFace& face, ResolvingSink& corners) {
    const char* p = s.p;
    uint64_t digit = 0, newline = 0;
    for (int i = 0; i < 4 && !newline; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
        const __m128i isdigit = _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset);
        digit |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(isdigit))) << (16 * i);
        newline |=
            static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')))))
            << (16 * i);
    }
    const unsigned int length = static_cast<unsigned int>(__builtin_ctzll(newline));
    face.resume = p + length;
    return maskedCorners(f, p, digit & ((uint64_t{1} << length) - 1), form, face, corners);
}
#endif

// The next element of a 1-based array of `count` elements of `width` floats,
// or a scratch slot once the count is used up.
float* nextElement(float* array, unsigned int& stored, unsigned int count, int width, float* scratch) {
    if (!array || stored >= count) return scratch;
    ++stored;
    return array + static_cast<size_t>(width) * stored;
}

// The last line end of the text (or its start when it has none): the sweep
// over a face needs one ahead of it.
const char* lastNewline(const char* text, size_t length) {
    const void* last = length ? memrchr(text, '\n', length) : nullptr;
    return last ? static_cast<const char*>(last) : text;
}

}  // namespace

namespace {

bool firstPass(KivModel* model, const char* text, size_t length, KivError* error, FaceHints* hints) {
    Scanner s{text, text, text + length};
    const char* lastnewline = lastNewline(text, length);
    KivGroup* group = kivEnsureGroup(model, "default");
    unsigned int vertices = 0, normals = 0, texcoords = 0, triangles = 0;
    char line[textscan::TOKEN_LIMIT + 1];
    for (;;) {
        Span token = readKeyword(s);
        if (token.length == 0) break;
        switch (token.text[0]) {
        case 'v':
            if (token.length == 1) {
                ++vertices;
            } else if (token.text[1] == 'n') {
                ++normals;
            } else if (token.text[1] == 't') {
                ++texcoords;
            } else {
                unknownToken(s, token, error);
                return false;
            }
            textscan::skipLine(s);
            // The run of element lines after it, told from their first bytes.
            while (s.end - s.p >= 3 && s.p[0] == 'v') {
                if (s.p[1] == ' ') {
                    ++vertices;
                } else if (s.p[1] == 'n' && s.p[2] == ' ') {
                    ++normals;
                } else if (s.p[1] == 't' && s.p[2] == ' ') {
                    ++texcoords;
                } else {
                    break;
                }
                s.p += 2;
                textscan::skipLine(s);
            }
            break;
        case 'm': {
            const char* name = readNameArgument(s, line);
            std::free(model->libraryname);
            model->libraryname = textscan::copyText(name, std::strlen(name));
            if (!kivReadMTLChecked(model, name, error)) return false;
            break;
        }
        case 'g':
            readGroupName(s, line);
            // Consecutive blocks of one group, or a g line repeating the
            // current group, need no walk over the list.
            if (std::strcmp(group->name, line) != 0) group = kivEnsureGroup(model, line);
            break;
        case 'f':
            do {
                unsigned int added;
                FastFace face;
                CountingSink counting;
#ifdef __SSE2__
                PlainLine plain;
                if (s.p < lastnewline && plainFaceLine(s, plain)) {
                    if (hints && plain.length < 64) addHint(*hints, s.p, plain.form);
                    added = plain.words > 3 ? static_cast<unsigned int>(plain.words - 2) : 1;
                    s.p += plain.length;
                } else
#endif
                    if (s.p < lastnewline && readFaceFast(s, face, counting)) {
                    added = face.count > 3 ? static_cast<unsigned int>(face.count - 2) : 1;
                    s.p = face.resume;
                } else {
                    added = countFace(s, textscan::readToken(s));
                }
                triangles += added;
                group->trianglecount += added;
            } while (nextFaceLine(s));
            break;
        default:  // '#', 'u' and everything else
            textscan::skipLine(s);
            break;
        }
    }
    model->vertexcount = vertices;
    model->normalcount = normals;
    model->texcoordcount = texcoords;
    model->trianglecount = triangles;
    for (KivGroup* g = model->groups; g; g = g->next) {
        std::free(g->triangles);
        g->triangles =
            g->trianglecount
                ? static_cast<unsigned int*>(allocateLargeArray(g->trianglecount, sizeof(unsigned int), true))
                : nullptr;
        g->trianglecapacity = g->trianglecount;
        g->trianglecount = 0;
    }
    return true;
}

bool secondPass(KivModel* model, const char* text, size_t length, KivError* error, const FaceHints* hints) {
    Scanner s{text, text, text + length};
    FaceHints none;
    HintReader hinted = readHints(hints ? *hints : none, text);
    Filling f{model, &s, error, kivLookupGroup(model, "default"), 0, 0, 0, 0, 0, text};
    char line[textscan::TOKEN_LIMIT + 1];
    float scratch[3];
    const char* lastnewline = lastNewline(text, length);
    FastFace face;
    ResolvingSink corners{f, {}};
    for (;;) {
        Span token = readKeyword(s);
        if (token.length == 0) break;
        switch (token.text[0]) {
        case 'v':
            for (;;) {
                if (token.length == 1) {
                    textscan::readFloats(s, nextElement(model->vertices, f.vertices, model->vertexcount, 3, scratch),
                                         3);
                } else if (token.text[1] == 'n') {
                    textscan::readFloats(s, nextElement(model->normals, f.normals, model->normalcount, 3, scratch), 3);
                } else if (token.text[1] == 't') {
                    textscan::readFloats(
                        s, nextElement(model->texcoords, f.texcoords, model->texcoordcount, 2, scratch), 2);
                } else {
                    textscan::skipLine(s);
                    break;
                }
                // The next element line when it follows at once, its keyword
                // told from its first bytes.
                const char* p = s.p;
                if (s.end - p < 4 || p[0] != '\n' || p[1] != 'v') break;
                if (p[2] == ' ') {
                    token = Span{p + 1, 1};
                } else if ((p[2] == 'n' || p[2] == 't') && p[3] == ' ') {
                    token = Span{p + 1, 2};
                } else {
                    break;
                }
                s.p = p + 1 + token.length;
            }
            break;
        case 'u': {
            const char* name = readNameArgument(s, line);
            f.material = kivFindMaterial(model, name);
            if (f.group) f.group->material = f.material;
            break;
        }
        case 'g': {
            readGroupName(s, line);
            KivGroup* found = f.group && std::strcmp(f.group->name, line) == 0 ? f.group : kivLookupGroup(model, line);
            // A g line the counting pass did not see (the passes disagree on a
            // malformed line) names no group: the current one stays.
            if (found) {
                f.group = found;
                f.group->material = f.material;
            }
            break;
        }
        case 'f':
            f.faceat = token.text;
            do {
                if (s.p < lastnewline && (
#ifdef __SSE2__
                                             (hinted.covers(s.p) ? fillHintedFaceLine(f, s, hinted.form, face, corners)
                                                                 : fillFaceLine(f, s, face, corners)) ||
#endif
                                             readFaceFast(s, face, corners))) {
                    s.p = face.resume;
                    storeFace(f, face, corners);
                } else if (!fillFace(f, s, textscan::readToken(s))) {
                    return false;
                }
            } while (nextFaceLine(s, &f.faceat));
            break;
        default:  // '#', 'm' and everything else
            textscan::skipLine(s);
            break;
        }
    }
    // Faces the counting pass saw and this one did not leave no unfilled
    // triangles behind: the groups hold exactly the triangles stored.
    if (f.triangles < model->trianglecount) model->trianglecount = f.triangles;
    return true;
}

}  // namespace

bool kivFirstPass(KivModel* model, const char* text, size_t length, KivError* error) {
    KIV_REQUIRE(model);
    return firstPass(model, text, length, error, nullptr);
}

bool kivSecondPass(KivModel* model, const char* text, size_t length, KivError* error) {
    KIV_REQUIRE(model);
    return secondPass(model, text, length, error, nullptr);
}

KivModel* kivParseOBJ(const char* text, size_t length, const char* sourcepath, KivError* error) {
    KIV_REQUIRE(sourcepath);
    KIV_REQUIRE(text || length == 0);
    KivModel* model = static_cast<KivModel*>(std::calloc(1, sizeof(KivModel)));
    model->sourcepath = textscan::copyText(sourcepath, std::strlen(sourcepath));
    FaceHints hints;
    hints.last = text;
    if (!firstPass(model, text, length, error, &hints)) {
        releaseHints(hints);
        kivDeleteModel(model);
        return nullptr;
    }
    model->vertices =
        static_cast<float*>(allocateLargeArray(3 * (static_cast<size_t>(model->vertexcount) + 1), sizeof(float), true));
    if (model->normalcount)
        model->normals = static_cast<float*>(
            allocateLargeArray(3 * (static_cast<size_t>(model->normalcount) + 1), sizeof(float), true));
    if (model->texcoordcount)
        model->texcoords = static_cast<float*>(
            allocateLargeArray(2 * (static_cast<size_t>(model->texcoordcount) + 1), sizeof(float), true));
    model->triangles = static_cast<KivTriangle*>(
        allocateLargeArray(model->trianglecount ? model->trianglecount : 1, sizeof(KivTriangle), true));
    bool filled = secondPass(model, text, length, error, &hints);
    releaseHints(hints);
    if (!filled) {
        kivDeleteModel(model);
        return nullptr;
    }
    return model;
}

KivModel* kivReadOBJChecked(const char* filename, KivError* error) {
    KIV_REQUIRE(filename);
    FileBuffer file;
    if (!loadFile(filename, &file)) {
        textscan::setError(error, false, 0, "kivReadOBJ() failed: can't open data file \"%s\".\n", filename);
        return nullptr;
    }
    KivModel* model = kivParseOBJ(file.text, file.length, filename, error);
    releaseFile(&file);
    return model;
}

KivModel* kivReadOBJ(const char* filename) {
    KivError error;
    KivModel* model = kivReadOBJChecked(filename, &error);
    if (!model) {
        std::fputs(error.message, error.tostdout ? stdout : stderr);
        std::exit(error.status);
    }
    return model;
}
