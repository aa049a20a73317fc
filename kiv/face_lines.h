// Plain face lines: the common face, an f line of fewer than PLAIN_LINE_BYTES
// bytes after its keyword holding only digits, slashes and spaces (and a
// carriage return before its line end), every
// corner complete in the form of the first, the next line not beginning
// with a number. The OBJ reader's counting pass recognises them from bit
// masks of the whole line at once (rather than number by number, each of
// which would wait on the one before) and leaves a face note for each: its
// position and form. The filling pass trusts a note only for a face that
// stands exactly where it says, finds the line's digits from one more mask
// and converts its indices four at a time. Any face that is not plain, or
// whose indices are not all plain positive numbers inside their arrays,
// goes the exact way (read_obj.cpp), which gives the same triangles.
#ifndef KIV_FACE_LINES_H
#define KIV_FACE_LINES_H

#include <cstddef>
#include <cstdint>

#include "compiler.h"
#include "simd.h"
#include "text_scan.h"

namespace kiv::internal {

// How the corners of a face are written; the first corner decides.
enum FaceForm { FORM_V, FORM_VT, FORM_VN, FORM_VTN };

constexpr bool hasTexcoords(FaceForm form) { return form == FORM_VT || form == FORM_VTN; }
constexpr bool hasNormals(FaceForm form) { return form == FORM_VN || form == FORM_VTN; }

// The numbers a corner of a form carries.
constexpr int numbersPerCorner(bool texcoords, bool normals) { return 1 + texcoords + normals; }
constexpr int numbersPerCorner(FaceForm form) { return numbersPerCorner(hasTexcoords(form), hasNormals(form)); }

// A plain line is shorter than this, from just after its keyword: its masks
// are four 16-byte looks.
constexpr ptrdiff_t PLAIN_LINE_BYTES = 64;

// The text that must follow a keyword for its line to be checked: the four
// looks, and an 8-byte load at a number's first digit near the line end.
constexpr ptrdiff_t PLAIN_LINE_READ = PLAIN_LINE_BYTES + 8;

// The most numbers a plain line holds (each a digit and a separator at
// least), and room for the four that are stored at a time.
constexpr int PLAIN_NUMBERS = PLAIN_LINE_BYTES / 2;
constexpr int PLAIN_NUMBER_ROOM = PLAIN_NUMBERS + 4;

// What the masks tell of a plain line.
struct PlainLine {
    FaceForm form;
    int words;            // corners
    unsigned int length;  // bytes before the line end, a carriage return among them
};

inline int bitCount(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

// The bit just after each run of `digit` that begins at a bit of `runs`:
// adding a run's first bit carries through the run and stops after it.
inline uint64_t afterRuns(uint64_t digit, uint64_t runs) { return (digit + runs) & ~digit; }

// The form shared by every word of a line of `length` bytes (bit i for
// byte i) of digits, slashes and spaces, the first a space, and the number
// of words: false when some word is not digits with the slashes of the
// first word's form between them: none (v); one (v/t); two apart (v/t/n);
// two together (v//n). Every slash stands inside a word with a digit on
// either side (or, for v//n, the pair does), so a word's digit runs are
// found run after run from the word starts, each by one addition for the
// whole line.
KIV_ALWAYS_INLINE bool lineForm(uint64_t digit, uint64_t slash, uint64_t space, unsigned int length, FaceForm& form,
                                int& words) {
    const uint64_t line = (uint64_t{1} << length) - 1;
    if (((digit | slash | space) & line) != line || !(space & 1)) return false;
    const uint64_t word = (digit | slash) & line;
    const uint64_t starts = word & ~(word << 1);
    const uint64_t ends = word & ~(word >> 1);
    slash &= line;
    digit &= line;
    if (starts == 0 || (slash & (starts | ends)) != 0) return false;
    if (slash == 0) {
        form = FORM_V;
    } else {
        // After the vertex number: the first slash of every word.
        const uint64_t first = afterRuns(digit, starts);
        const uint64_t pairs = slash & (slash >> 1);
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

// The next line must not begin with a number: it would continue the face.
inline bool endsTheFace(const Scanner& s, const char* newline) {
    const char* r = newline + 1;
    while (r < s.end && isBlank(static_cast<unsigned char>(*r))) ++r;
    return r == s.end || !(isDigit(static_cast<unsigned char>(*r)) || *r == '-' || *r == '+');
}

// Whether the face whose keyword ends at s.p is on a plain line.
KIV_ALWAYS_INLINE bool plainFaceLine(const Scanner& s, PlainLine& plain) {
    const char* p = s.p;
    if (s.end - p < PLAIN_LINE_READ) return false;
    // Most lines end in the first 32 or 48 bytes.
    uint64_t digit = 0, slash = 0, space = 0, newline = 0;
    for (int i = 0; i < PLAIN_LINE_BYTES / LOOK_BYTES && !newline; ++i) {
        const ByteMasks masks = byteMasks16(p + LOOK_BYTES * i);
        const int shift = static_cast<int>(LOOK_BYTES) * i;
        digit |= static_cast<uint64_t>(masks.digit) << shift;
        slash |= static_cast<uint64_t>(masks.slash) << shift;
        space |= static_cast<uint64_t>(masks.space) << shift;
        newline |= static_cast<uint64_t>(masks.newline) << shift;
    }
    if (!newline) return false;
    // A carriage return before the line end is a blank the corners end at:
    // the words are those before it.
    const unsigned int length = trailingZeros64(newline);
    const unsigned int words = length > 0 && p[length - 1] == '\r' ? length - 1 : length;
    if (!lineForm(digit, slash, space, words, plain.form, plain.words) || !endsTheFace(s, p + length)) return false;
    plain.length = length;
    return true;
}

// The triangles a face of `corners` corners adds: a fan of n - 2, one when
// fewer than three.
inline unsigned int fanTriangles(int corners) { return corners > 3 ? static_cast<unsigned int>(corners - 2) : 1; }

// ---------------------------------------------------------------------------
// Face notes
// ---------------------------------------------------------------------------

// The counting pass's notes on the plain lines it found, for the filling
// pass: for each, in text order, its distance from the one before (the
// first from the start of the text) and its form, (distance << 2 | form) in
// 7-bit groups, low first, the top bit marking that another follows. A note
// speaks of a position in the text, so the filling pass trusts it only for
// a face that stands exactly there: where the passes disagree on a
// malformed line, a face without its note is simply read the exact way.
struct FaceNotes {
    unsigned char* bytes = nullptr;
    size_t length = 0;
    size_t capacity = 0;
    const char* last = nullptr;  // the position of the last note written
    bool ended = false;          // a growth failed: no more notes
};

// Makes room for at least NOTE_BYTES more; false when there is none, and
// from then on (the block and its capacity stay as they were).
constexpr size_t NOTE_BYTES = 10;  // a note's most 7-bit groups
bool growNotes(FaceNotes& notes);

// Notes a plain face line whose keyword ends at `at`. A note that finds no
// room is dropped and ends the notes: those after it would count from the
// wrong place.
inline void addNote(FaceNotes& notes, const char* at, FaceForm form) {
    if (notes.length + NOTE_BYTES > notes.capacity && !growNotes(notes)) return;
    uint64_t value = static_cast<uint64_t>(at - notes.last) << 2 | form;
    while (value >= 0x80) {
        notes.bytes[notes.length++] = static_cast<unsigned char>(value | 0x80);
        value >>= 7;
    }
    notes.bytes[notes.length++] = static_cast<unsigned char>(value);
    notes.last = at;
}

void releaseNotes(FaceNotes& notes);

// The filling pass's walk through the notes: `next` is the position of the
// next noted face (null after the last), `form` its form.
struct NoteReader {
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

    // Whether the face whose keyword ends at `at` has a note; notes of
    // faces this pass never met are passed over.
    bool covers(const char* at) {
        while (next && next < at) advance();
        return next == at;
    }
};

// A reader of `notes` (which may be null: no notes) on the text they were
// made from.
NoteReader readNotes(const FaceNotes* notes, const char* text);

// ---------------------------------------------------------------------------
// A noted line's indices
// ---------------------------------------------------------------------------

// The bytes before the line end of a line the counting pass found plain at
// p (PLAIN_LINE_READ readable), and the bits of its digits; 0 when no line
// end comes in time.
inline unsigned int plainLineDigits(const char* p, uint64_t& digit) {
    uint64_t newline = 0;
    digit = 0;
    for (int i = 0; i < PLAIN_LINE_BYTES / LOOK_BYTES && !newline; ++i) {
        const ByteMasks masks = byteMasks16(p + LOOK_BYTES * i);
        digit |= static_cast<uint64_t>(masks.digit) << (LOOK_BYTES * i);
        newline |= static_cast<uint64_t>(masks.newline) << (LOOK_BYTES * i);
    }
    const unsigned int length = newline ? trailingZeros64(newline) : 0;
    digit &= (uint64_t{1} << length) - 1;
    return length;
}

// The largest index of each number of a plain line in each form, number i
// being a corner's slot i % (numbers a corner), so that every four numbers
// find their four limits side by side.
struct IndexLimits {
    uint32_t numbers[4][PLAIN_NUMBER_ROOM];
};

// The limits for arrays of these counts (vertices, texture coordinates,
// normals).
inline IndexLimits indexLimits(unsigned int vertices, unsigned int texcoords, unsigned int normals) {
    // Beyond what a plain number reaches (seven digits) and below 2^31.
    const auto cap = [](unsigned int count) { return count < 100000000u ? count : 100000000u; };
    const uint32_t v = cap(vertices), t = cap(texcoords), n = cap(normals);
    const uint32_t corners[4][3] = {{v, v, v}, {v, t, v}, {v, n, v}, {v, t, n}};
    IndexLimits limits;
    for (int form = 0; form < 4; ++form)
        for (int i = 0; i < PLAIN_NUMBER_ROOM; ++i)
            limits.numbers[form][i] = corners[form][i % numbersPerCorner(static_cast<FaceForm>(form))];
    return limits;
}

// The indices of a plain line at p in `form`, taken straight from its
// digits' bits with no sign, blank or end to look for, four at a time, each
// checked against its own array's limit (`limits`, the form's row of
// IndexLimits). They go to `numbers` side by side
// in text order (vertex, then texture coordinate, then normal, as the form
// carries them); `corners` receives their number. False for a number of
// eight or more digits or one that is no index into its array: the face
// then goes the exact way, which reports it or drops it.
template <bool texcoords, bool normals>
KIV_ALWAYS_INLINE bool plainLineIndicesOf(const char* p, uint64_t digit, const uint32_t* limits, uint32_t* numbers,
                                          int& corners) {
    constexpr int width = numbersPerCorner(texcoords, normals);
    // A run of eight digits or more anywhere: three shifts find it.
    uint64_t long8 = digit & (digit >> 1);
    long8 &= long8 >> 2;
    if (long8 & (long8 >> 4)) return false;
    uint64_t starts = digit & ~(digit << 1);
    uint32_t* into = numbers;
    while (starts) {
        DigitRuns runs;
        int filled = 0;
        for (int j = 0; j < 4; ++j) {
            runs.at[j] = 0;
            runs.length[j] = 0;
            if (!starts) continue;
            const unsigned int at = trailingZeros64(starts);
            starts &= starts - 1;
            runs.at[j] = at;
            runs.length[j] = trailingZeros64(~(digit >> at));
            ++filled;
        }
        if (combineIndices4(p, runs, limits + (into - numbers), into) & ((1u << filled) - 1)) return false;
        into += filled;
    }
    corners = static_cast<int>(into - numbers) / width;
    return true;
}

KIV_ALWAYS_INLINE bool plainLineIndices(const char* p, uint64_t digit, FaceForm form, const IndexLimits& limits,
                                        uint32_t* numbers, int& corners) {
    const uint32_t* slots = limits.numbers[form];
    switch (form) {
    case FORM_V: return plainLineIndicesOf<false, false>(p, digit, slots, numbers, corners);
    case FORM_VT: return plainLineIndicesOf<true, false>(p, digit, slots, numbers, corners);
    case FORM_VN: return plainLineIndicesOf<false, true>(p, digit, slots, numbers, corners);
    case FORM_VTN: return plainLineIndicesOf<true, true>(p, digit, slots, numbers, corners);
    }
    return false;
}

}  // namespace kiv::internal

#endif
