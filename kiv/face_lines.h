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
// are up to eight 16-byte looks, in one 64-bit word for the lines that end
// in the first 64 bytes (nearly all) and in two for the others.
constexpr ptrdiff_t PLAIN_LINE_BYTES = 128;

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
    bool signs;           // some number has a minus sign
    int words;            // corners
    unsigned int length;  // bytes before the line end, a carriage return among them
};

inline int bitCount(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

// The masks of a line of 64 to 127 bytes: byte i is bit i of `lo` below 64,
// bit i - 64 of `hi` from there on. The few operations the form check
// needs, as on one 64-bit word.
struct Bits128 {
    uint64_t lo, hi;
};

inline Bits128 operator&(Bits128 a, Bits128 b) { return Bits128{a.lo & b.lo, a.hi & b.hi}; }
inline Bits128 operator|(Bits128 a, Bits128 b) { return Bits128{a.lo | b.lo, a.hi | b.hi}; }
inline Bits128 operator~(Bits128 a) { return Bits128{~a.lo, ~a.hi}; }
inline bool operator==(Bits128 a, Bits128 b) { return a.lo == b.lo && a.hi == b.hi; }
inline bool operator!=(Bits128 a, Bits128 b) { return !(a == b); }
inline bool isEmpty(uint64_t a) { return a == 0; }
inline bool isEmpty(Bits128 a) { return (a.lo | a.hi) == 0; }
inline bool firstBit(uint64_t a) { return a & 1; }
inline bool firstBit(Bits128 a) { return a.lo & 1; }
// Every bit one byte on (up), one byte back (down), n bytes back (0 < n < 64).
inline uint64_t bitsUp(uint64_t a) { return a << 1; }
inline Bits128 bitsUp(Bits128 a) { return Bits128{a.lo << 1, a.hi << 1 | a.lo >> 63}; }
inline uint64_t bitsDown(uint64_t a, unsigned int n = 1) { return a >> n; }
inline Bits128 bitsDown(Bits128 a, unsigned int n = 1) { return Bits128{a.lo >> n | a.hi << (64 - n), a.hi >> n}; }
inline uint64_t bitsAdd(uint64_t a, uint64_t b) { return a + b; }
inline Bits128 bitsAdd(Bits128 a, Bits128 b) {
    const uint64_t lo = a.lo + b.lo;
    return Bits128{lo, a.hi + b.hi + (lo < a.lo)};
}
inline int bitCount(Bits128 a) { return bitCount(a.lo) + bitCount(a.hi); }

// The bits of the first `length` bytes (length below 64, or below 128).
template <typename Bits>
Bits lineBits(unsigned int length);
template <>
inline uint64_t lineBits<uint64_t>(unsigned int length) {
    return (uint64_t{1} << length) - 1;
}
template <>
inline Bits128 lineBits<Bits128>(unsigned int length) {
    return length < 64 ? Bits128{(uint64_t{1} << length) - 1, 0}
                       : Bits128{~uint64_t{0}, (uint64_t{1} << (length - 64)) - 1};
}

// The bit just after each run of `digit` that begins at a bit of `runs`:
// adding a run's first bit carries through the run and stops after it.
template <typename Bits>
inline Bits afterRuns(Bits digit, Bits runs) {
    return bitsAdd(digit, runs) & ~digit;
}

// The form shared by every word of a line (`line`, the bits of its bytes,
// each a digit, a slash, a space or a minus sign), the first a space, and the
// number of words: false when some word is not numbers with the slashes of
// the first word's form between them: none (v); one (v/t); two apart
// (v/t/n); two together (v//n). A minus sign stands right before a digit,
// at a number's start (after a space or a slash), and counts as one of the
// number's digits here. Every slash stands inside a word with a digit on
// either side (or, for v//n, the pair does), so a word's digit runs are
// found run after run from the word starts, each by one addition for the
// whole line.
template <typename Bits>
KIV_ALWAYS_INLINE bool lineForm(Bits digit, Bits slash, Bits space, Bits minus, Bits line, FaceForm& form, int& words) {
    if (!firstBit(space)) return false;
    if (!isEmpty(minus)) {
        if (!isEmpty(bitsUp(minus) & ~digit) || !isEmpty(minus & bitsUp(digit | minus))) return false;
        digit = digit | minus;
    }
    const Bits word = (digit | slash) & line;
    const Bits starts = word & ~bitsUp(word);
    const Bits ends = word & ~bitsDown(word);
    slash = slash & line;
    digit = digit & line;
    if (isEmpty(starts) || !isEmpty(slash & (starts | ends))) return false;
    if (isEmpty(slash)) {
        form = FORM_V;
    } else {
        // After the vertex number: the first slash of every word.
        const Bits first = afterRuns(digit, starts);
        const Bits pairs = slash & bitsDown(slash);
        if (!isEmpty(pairs)) {
            if (first != pairs || slash != (pairs | bitsUp(pairs))) return false;
            form = FORM_VN;
        } else if (slash == first) {
            form = FORM_VT;
        } else {
            if (slash != (first | afterRuns(digit, bitsUp(first)))) return false;
            form = FORM_VTN;
        }
    }
    words = bitCount(starts);
    return true;
}

// The minus signs among the bytes of `other` (neither digits, slashes nor
// spaces) of the line at p: `other` itself when every one of them is a
// minus sign, and false otherwise.
inline bool allMinus(const char* p, uint64_t other, unsigned int base = 0) {
    for (; other; other &= other - 1)
        if (p[base + trailingZeros64(other)] != '-') return false;
    return true;
}
inline bool allMinus(const char* p, Bits128 other) { return allMinus(p, other.lo) && allMinus(p, other.hi, 64); }

// The next line must not begin with a number: it would continue the face.
inline bool endsTheFace(const Scanner& s, const char* newline) {
    const char* r = newline + 1;
    while (r < s.end && isBlank(static_cast<unsigned char>(*r))) ++r;
    return r == s.end || !(isDigit(static_cast<unsigned char>(*r)) || *r == '-' || *r == '+');
}

// The form check of a plain line at p whose masks are `digit`, `slash` and
// `space` and whose bytes before the line end are `line`. A carriage
// return last is a blank the corners end at; the other bytes that are no
// digit, slash or space must be minus signs.
template <typename Bits>
KIV_ALWAYS_INLINE bool plainLineForm(const char* p, Bits digit, Bits slash, Bits space, unsigned int length,
                                     PlainLine& plain) {
    Bits line = lineBits<Bits>(length);
    Bits other = line & ~(digit | slash | space);
    plain.signs = false;
    if (!isEmpty(other)) {
        const Bits last = lineBits<Bits>(length - 1);
        if (p[length - 1] == '\r') {
            line = last;
            other = other & last;
        }
        plain.signs = !isEmpty(other);
        if (plain.signs && !allMinus(p, other)) return false;
    }
    return lineForm(digit, slash, space, other, line, plain.form, plain.words);
}

// Whether the face whose keyword ends at s.p is on a plain line.
KIV_ALWAYS_INLINE bool plainFaceLine(const Scanner& s, PlainLine& plain) {
    const char* p = s.p;
    if (s.end - p < PLAIN_LINE_READ) return false;
    // Most lines end in the first 32 or 48 bytes.
    uint64_t digit = 0, slash = 0, space = 0, newline = 0;
    constexpr int LOOKS = 64 / LOOK_BYTES;
    for (int i = 0; i < LOOKS && !newline; ++i) {
        const ByteMasks masks = byteMasks16(p + LOOK_BYTES * i);
        const int shift = static_cast<int>(LOOK_BYTES) * i;
        digit |= static_cast<uint64_t>(masks.digit) << shift;
        slash |= static_cast<uint64_t>(masks.slash) << shift;
        space |= static_cast<uint64_t>(masks.space) << shift;
        newline |= static_cast<uint64_t>(masks.newline) << shift;
    }
    unsigned int length;
    if (newline) {
        length = trailingZeros64(newline);
        if (length == 0 || !plainLineForm(p, digit, slash, space, length, plain)) return false;
    } else {
        uint64_t digits = 0, slashes = 0, spaces = 0;
        for (int i = 0; i < LOOKS && !newline; ++i) {
            const ByteMasks masks = byteMasks16(p + 64 + LOOK_BYTES * i);
            const int shift = static_cast<int>(LOOK_BYTES) * i;
            digits |= static_cast<uint64_t>(masks.digit) << shift;
            slashes |= static_cast<uint64_t>(masks.slash) << shift;
            spaces |= static_cast<uint64_t>(masks.space) << shift;
            newline |= static_cast<uint64_t>(masks.newline) << shift;
        }
        if (!newline) return false;
        length = 64 + trailingZeros64(newline);
        if (!plainLineForm(p, Bits128{digit, digits}, Bits128{slash, slashes}, Bits128{space, spaces}, length, plain))
            return false;
    }
    if (!endsTheFace(s, p + length)) return false;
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
// first from the start of the text), whether a number has a minus sign, and
// its form, (distance << 3 | signs << 2 | form) in 7-bit groups, low first,
// the top bit marking that another follows. A note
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
inline void addNote(FaceNotes& notes, const char* at, FaceForm form, bool signs) {
    if (notes.length + NOTE_BYTES > notes.capacity && !growNotes(notes)) return;
    uint64_t value = static_cast<uint64_t>(at - notes.last) << 3 | static_cast<uint64_t>(signs) << 2 | form;
    while (value >= 0x80) {
        notes.bytes[notes.length++] = static_cast<unsigned char>(value | 0x80);
        value >>= 7;
    }
    notes.bytes[notes.length++] = static_cast<unsigned char>(value);
    notes.last = at;
}

void releaseNotes(FaceNotes& notes);

// The filling pass's walk through the notes: `next` is the position of the
// next noted face (null after the last), `form` its form, `signs` whether
// a number of it has a minus sign.
struct NoteReader {
    const unsigned char* p;
    const unsigned char* end;
    const char* next;
    FaceForm form;
    bool signs;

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
        next += value >> 3;
        form = static_cast<FaceForm>(value & 3);
        signs = (value & 4) != 0;
    }

    // Whether the face whose keyword ends at `at` has a note; notes of
    // faces this pass never met are passed over.
    bool covers(const char* at) {
        while (next && next < at) advance();
        return next == at;
    }
};

// A reader of `notes` (empty when the counting took none) on the text they
// were made from.
NoteReader readNotes(const FaceNotes& notes, const char* text);

// ---------------------------------------------------------------------------
// A noted line's indices
// ---------------------------------------------------------------------------

// The bytes before the line end of a line the counting pass found plain at
// p (PLAIN_LINE_READ readable), and the bits of its digits; 0 when no line
// end comes in time.
inline unsigned int plainLineDigits(const char* p, Bits128& digit) {
    uint64_t newline = 0, low = 0, high = 0;
    constexpr int LOOKS = 64 / LOOK_BYTES;
    for (int i = 0; i < LOOKS && !newline; ++i) {
        const ByteMasks masks = byteMasks16(p + LOOK_BYTES * i);
        low |= static_cast<uint64_t>(masks.digit) << (LOOK_BYTES * i);
        newline |= static_cast<uint64_t>(masks.newline) << (LOOK_BYTES * i);
    }
    if (newline) {
        const unsigned int length = trailingZeros64(newline);
        digit = Bits128{low & ((uint64_t{1} << length) - 1), 0};
        return length;
    }
    for (int i = 0; i < LOOKS && !newline; ++i) {
        const ByteMasks masks = byteMasks16(p + 64 + LOOK_BYTES * i);
        high |= static_cast<uint64_t>(masks.digit) << (LOOK_BYTES * i);
        newline |= static_cast<uint64_t>(masks.newline) << (LOOK_BYTES * i);
    }
    if (!newline) return 0;
    const unsigned int length = 64 + trailingZeros64(newline);
    digit = Bits128{low, high} & lineBits<Bits128>(length);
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

// The lowest set bit's place, and the bit cleared.
inline unsigned int takeLowest(uint64_t& bits) {
    const unsigned int at = trailingZeros64(bits);
    bits &= bits - 1;
    return at;
}
inline unsigned int takeLowest(Bits128& bits) { return bits.lo ? takeLowest(bits.lo) : 64 + takeLowest(bits.hi); }

// The length of the run of digits that begins at bit `at` (under eight).
inline unsigned int runLength(uint64_t digit, unsigned int at) { return trailingZeros64(~(digit >> at)); }
inline unsigned int runLength(Bits128 digit, unsigned int at) {
    const uint64_t from = at >= 64  ? digit.hi >> (at - 64)
                          : at == 0 ? digit.lo
                                    : digit.lo >> at | digit.hi << (64 - at);
    return trailingZeros64(~from);
}

// The indices of a plain line at p in `form`, taken straight from its
// digits' bits with no blank or end to look for, four at a time, each
// checked against its own array's limit (`limits`, the form's row of
// IndexLimits). With `signs`, a number after a minus sign counts back from
// the elements of its family read so far (`sofar`, one a slot of a corner):
// it is checked against that count and turned into its index. They go to
// `numbers` side by side in text order (vertex, then texture coordinate,
// then normal, as the form carries them); `corners` receives their number.
// False for a number of eight or more digits or one that is no index into
// its array: the face then goes the exact way, which reports it or drops
// it.
template <bool texcoords, bool normals, bool signs, typename Bits>
KIV_ALWAYS_INLINE bool plainLineIndicesOf(const char* p, Bits digit, const uint32_t* limits, const uint32_t* sofar,
                                          uint32_t* numbers, int& corners) {
    constexpr int width = numbersPerCorner(texcoords, normals);
    // A run of eight digits or more anywhere: three shifts find it.
    Bits long8 = digit & bitsDown(digit, 1);
    long8 = long8 & bitsDown(long8, 2);
    if (!isEmpty(long8 & bitsDown(long8, 4))) return false;
    Bits starts = digit & ~bitsUp(digit);
    uint32_t* into = numbers;
    while (!isEmpty(starts)) {
        DigitRuns runs;
        int filled = 0;
        uint32_t own[4], base[4];
        bool back[4] = {false, false, false, false};
        for (int j = 0; j < 4; ++j) {
            runs.at[j] = 0;
            runs.length[j] = 0;
            if (isEmpty(starts)) continue;
            const unsigned int at = takeLowest(starts);
            runs.at[j] = at;
            runs.length[j] = runLength(digit, at);
            if (signs) {
                const int k = static_cast<int>(into - numbers) + j;
                back[j] = p[at - 1] == '-';
                // Checked against the count capped as the limits are (a
                // number is under 10^7), counted back from the count itself.
                base[j] = sofar[k % width];
                own[j] = !back[j] ? limits[k] : base[j] < 100000000u ? base[j] : 100000000u;
            }
            ++filled;
        }
        if (combineIndices4(p, runs, signs ? own : limits + (into - numbers), into) & ((1u << filled) - 1))
            return false;
        if (signs)
            for (int j = 0; j < filled; ++j)
                if (back[j]) into[j] = base[j] + 1 - into[j];
        into += filled;
    }
    corners = static_cast<int>(into - numbers) / width;
    return true;
}

template <bool texcoords, bool normals>
KIV_ALWAYS_INLINE bool plainLineIndicesIn(const char* p, Bits128 digit, bool signs, const uint32_t* limits,
                                          const uint32_t* sofar, uint32_t* numbers, int& corners) {
    if (signs) return plainLineIndicesOf<texcoords, normals, true>(p, digit, limits, sofar, numbers, corners);
    if (digit.hi == 0)
        return plainLineIndicesOf<texcoords, normals, false>(p, digit.lo, limits, sofar, numbers, corners);
    return plainLineIndicesOf<texcoords, normals, false>(p, digit, limits, sofar, numbers, corners);
}

// `sofar`: the vertices, texture coordinates and normals read so far.
KIV_ALWAYS_INLINE bool plainLineIndices(const char* p, Bits128 digit, bool signs, FaceForm form,
                                        const IndexLimits& limits, const uint32_t sofar[3], uint32_t* numbers,
                                        int& corners) {
    const uint32_t* slots = limits.numbers[form];
    // The counts in the order of a corner's slots in each form.
    const uint32_t vn[3] = {sofar[0], sofar[2], sofar[2]};
    switch (form) {
    case FORM_V: return plainLineIndicesIn<false, false>(p, digit, signs, slots, sofar, numbers, corners);
    case FORM_VT: return plainLineIndicesIn<true, false>(p, digit, signs, slots, sofar, numbers, corners);
    case FORM_VN: return plainLineIndicesIn<false, true>(p, digit, signs, slots, vn, numbers, corners);
    case FORM_VTN: return plainLineIndicesIn<true, true>(p, digit, signs, slots, sofar, numbers, corners);
    }
    return false;
}

}  // namespace kiv::internal

#endif
