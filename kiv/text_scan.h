// The scanner both readers share: the file's text in one memory block, read
// the way formatted stream input reads it (tokens of at most 127 characters,
// rest-of-line reads of at most 127 characters, decimal numbers that skip any
// blanks before them, line ends included), without ever reading past the end
// of the block. A conversion that fails consumes only the blanks before it.
#ifndef KIV_TEXT_SCAN_H
#define KIV_TEXT_SCAN_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

struct KivError;

namespace textscan {

// Characters a token or a rest-of-line read holds at most (a 128-byte buffer).
constexpr size_t TOKEN_LIMIT = 127;

// Index values from this magnitude on no longer grow: they fit no count.
constexpr long long INDEX_CEILING = 1000000000000000LL;

struct Scanner {
    const char* begin;  // start of the whole text, for line numbers
    const char* p;      // next character to read
    const char* end;    // one past the last character
};

struct Span {
    const char* text;
    size_t length;
};

// The white space of the C locale's character classification.
inline bool isBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline bool isDigit(unsigned char c) { return static_cast<unsigned char>(c - '0') < 10; }

// The hot loops below walk a local pointer: stores through s.p inside them
// could alias the characters read and would be kept in memory.
inline void skipBlanks(Scanner& s) {
    const char* p = s.p;
    const char* end = s.end;
    while (p < end && isBlank(static_cast<unsigned char>(*p))) ++p;
    s.p = p;
}

// The next run of non-blank characters, cut after TOKEN_LIMIT characters (the
// rest of a longer run is the next token). Empty at the end of the text.
inline Span readToken(Scanner& s) {
    skipBlanks(s);
    const char* start = s.p;
    const char* limit = static_cast<size_t>(s.end - start) > TOKEN_LIMIT ? start + TOKEN_LIMIT : s.end;
    const char* p = start;
    while (p < limit && !isBlank(static_cast<unsigned char>(*p))) ++p;
    s.p = p;
    return Span{start, static_cast<size_t>(p - start)};
}

// Skips through the next line end (or to the end of the text). Short lines,
// the usual case, are searched 16 bytes at a time without a call.
inline void skipLine(Scanner& s) {
    const char* p = s.p;
#ifdef __SSE2__
    for (int i = 0; i < 4 && s.end - p >= 16; ++i, p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned int newline =
            static_cast<unsigned int>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
        if (newline) {
            s.p = p + __builtin_ctz(newline) + 1;
            return;
        }
    }
#else
    for (int i = 0; i < 4 && s.end - p >= 8; ++i, p += 8) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        uint64_t x = word ^ 0x0A0A0A0A0A0A0A0AULL;
        uint64_t zero = (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
        if (zero) {
            s.p = p + (__builtin_ctzll(zero) >> 3) + 1;
            return;
        }
    }
#endif
    const void* newline = std::memchr(p, '\n', static_cast<size_t>(s.end - p));
    s.p = newline ? static_cast<const char*>(newline) + 1 : s.end;
}

// Takes the literal character c when it comes next.
inline bool matchChar(Scanner& s, char c) {
    if (s.p < s.end && *s.p == c) {
        ++s.p;
        return true;
    }
    return false;
}

// Powers of ten, exact in their type.
constexpr double doublePowers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr float floatPowers[8] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};

// Eight digit values (0 to 9) a byte each, the most significant in the
// lowest byte (the order of the text), as their number: combined pairwise,
// then by fours, then the two halves.
inline uint32_t combineDigits(uint64_t digits) {
    digits = digits * 10 + (digits >> 8);
    digits = (((digits & 0x000000FF000000FFULL) * 0x000F424000000064ULL) +
              (((digits >> 16) & 0x000000FF000000FFULL) * 0x0000271000000001ULL)) >>
             32;
    return static_cast<uint32_t>(digits);
}

// The run of decimal digits at p, read from one 8-byte load: returns its
// length (0 to 7) and stores its value, or returns 8 for a run of eight or
// more (value not stored). p + 8 must not pass the end of the text.
inline unsigned int digitRun8(const char* p, uint64_t* value) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    // Byte by byte, c - '0' is below 10 only for digits; a borrow or carry
    // only disturbs the bytes after the first non-digit (later characters).
    uint64_t digits = word - 0x3030303030303030ULL;
    uint64_t stops = (digits | (digits + 0x7676767676767676ULL)) & 0x8080808080808080ULL;
    if (!stops) return 8;
    unsigned int length = static_cast<unsigned int>(__builtin_ctzll(stops)) >> 3;
    if (length == 0) {
        *value = 0;
        return 0;
    }
    // Leading zeros in front, then the eight digits combined.
    *value = combineDigits(digits << (8 * (8 - length)));
    return length;
}

// A decimal integer with an optional sign after any blanks. Magnitudes from
// INDEX_CEILING on stop growing, so a number too long for any count stays
// recognisably too big. *at receives where the number starts.
inline bool readInteger(Scanner& s, long long* value, const char** at) {
    skipBlanks(s);
    const char* q = s.p;
    bool negative = false;
    if (q < s.end && (*q == '-' || *q == '+')) {
        negative = *q == '-';
        ++q;
    }
    if (q >= s.end || !isDigit(static_cast<unsigned char>(*q))) return false;
    long long magnitude = 0;
    do {
        if (magnitude < INDEX_CEILING) magnitude = magnitude * 10 + (*q - '0');
        ++q;
    } while (q < s.end && isDigit(static_cast<unsigned char>(*q)));
    *at = s.p;
    *value = negative ? -magnitude : magnitude;
    s.p = q;
    return true;
}

// The general case of readFloat: infinities, NaNs, hexadecimal floats, long
// mantissas and large exponents, correctly rounded. p stands after the blanks.
bool readFloatSlow(Scanner& s, float* value);

// A float as the formatted float conversion reads it, after any blanks:
// optional sign, digits with an optional point, optional exponent; also
// "inf", "infinity", "nan" and hexadecimal forms such as "0x1p3". The common
// short decimal is converted here exactly (one correctly rounded double
// operation, never a double-rounding tie); everything else goes the slow way.
// The decimal forms readFloat does not take in one sweep.
bool readFloatGeneral(Scanner& s, float* value);

#ifdef __SSE2__
// Four numbers of up to eight digits, each as digit values a byte in one
// 64-bit lane of `ab` or `cd` (the most significant in the lowest byte), as
// combineDigits combines one: pairs by `pairWeights` (16-bit lanes 10, 1 for
// each pair of digits; 0 weighs a byte that is no digit), then fours, then
// halves. The four values in 32-bit lanes, a's lowest.
inline __m128i combineDigitLanes(__m128i ab, __m128i cd, __m128i pairWeights) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i hundreds = _mm_set1_epi32(0x00010064);      // 16-bit lanes 100, 1
    const __m128i tenthousands = _mm_set1_epi32(0x00012710);  // 10000, 1
    const __m128i a = _mm_madd_epi16(_mm_unpacklo_epi8(ab, zero), pairWeights);
    const __m128i b = _mm_madd_epi16(_mm_unpackhi_epi8(ab, zero), pairWeights);
    const __m128i c = _mm_madd_epi16(_mm_unpacklo_epi8(cd, zero), pairWeights);
    const __m128i d = _mm_madd_epi16(_mm_unpackhi_epi8(cd, zero), pairWeights);
    const __m128i fours = _mm_packs_epi32(_mm_madd_epi16(_mm_packs_epi32(a, b), hundreds),
                                          _mm_madd_epi16(_mm_packs_epi32(c, d), hundreds));
    return _mm_madd_epi16(fours, tenthousands);
}

// The weights of d.dddddd's bytes: the point's lane weighs 0.
inline __m128i shortDecimalWeights() { return _mm_setr_epi16(1, 0, 10, 1, 10, 1, 10, 1); }

// The exporter's usual number once more, when the point and the digits both
// sides of it fit the first eight bytes at q ("1.499951", ".5", "0.25"): at
// most seven digits, so an exact single-precision mantissa, found from one
// 16-byte look. False, with nothing stored, for anything else.
inline bool readShortDecimal(const char* q, const char** after, float* value) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset);
    const unsigned int stops = ~static_cast<unsigned int>(_mm_movemask_epi8(digit));
    uint64_t word;
    std::memcpy(&word, q, sizeof word);
    // The commonest of all, "%f" of a number under ten: d.dddddd.
    if ((stops & 0x1FF) == 0x102 && q[1] == '.' && (q[8] | 0x20) != 'e') {
        // The seven digits' value: d0, d2d3, d4d5, d6d7, then d0d2d3 and
        // d4d5d6d7, then the whole.
        const __m128i whole = combineDigitLanes(offset, _mm_setzero_si128(), shortDecimalWeights());
        *value = static_cast<float>(_mm_cvtsi128_si32(whole)) / floatPowers[6];
        *after = q + 8;
        return true;
    }
    const unsigned int point = static_cast<unsigned int>(__builtin_ctz(stops));
    if (point >= 8 || q[point] != '.') return false;
    const unsigned int stop = static_cast<unsigned int>(__builtin_ctz(stops & ~((2u << point) - 1)));
    const unsigned int count = stop - 1;  // digits
    if (stop > 8 || count == 0 || (q[stop] | 0x20) == 'e') return false;
    // The digits without the point, moved up to the top bytes (leading
    // zeros below them), then combined.
    const uint64_t below = (uint64_t{1} << (8 * point)) - 1;
    const uint64_t digits = ((word & below) | ((word >> 8) & ~below)) - 0x3030303030303030ULL;
    // Both operands exact: one correctly rounded division.
    *value = static_cast<float>(combineDigits(digits << (8 * (8 - count)))) / floatPowers[count - point];
    *after = q + stop;
    return true;
}

// The usual number between others at p, far from the end of the text (20
// bytes at least): a single blank or none, an optional sign and a short
// decimal, taken without a bounds check or a branch on the sign. On success
// p moves past it; false, with nothing changed, for anything else.
inline bool readUsualFloat(const char*& p, float* value) {
    const char* q = p + (*p == ' ');
    if (isBlank(static_cast<unsigned char>(*q))) return false;
    const bool minus = *q == '-';
    q += minus | (*q == '+');
    float result;
    if (!readShortDecimal(q, &p, &result)) return false;
    uint32_t bits;
    std::memcpy(&bits, &result, sizeof bits);
    bits ^= static_cast<uint32_t>(minus) << 31;
    std::memcpy(value, &bits, sizeof bits);
    return true;
}

// The exporter's usual element line, whole: `count` (2 or 3) numbers, each
// after a single space, an optional minus and d.dddddd, then the line end,
// 32 bytes at p readable. The numbers are converted together, as
// readShortDecimal converts one: the same multiply-adds for all, then one
// division in four lanes (each correctly rounded, so the same floats). On
// success p moves to the line end; false, with nothing changed, for any
// other line.
__attribute__((always_inline)) inline bool readUsualFloatLine(const char*& p, float* values, int count) {
    const __m128i ascii = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i low = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), ascii);
    const __m128i high = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), ascii);
    const uint32_t digit = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(low, nine), low))) |
                           static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(high, nine), high)))
                               << 16;
    unsigned int at[3] = {0, 0, 0};
    uint32_t sign[3] = {0, 0, 0};
    unsigned int q = 0;
    for (int i = 0; i < count; ++i) {
        if (p[q] != ' ') return false;
        const unsigned int minus = p[q + 1] == '-';
        q += 1 + minus;
        // d.dddddd: digits at q and q + 2 to q + 7, the point between.
        if (((digit >> q) & 0xFF) != 0xFD || p[q + 1] != '.') return false;
        at[i] = q;
        sign[i] = minus << 31;
        q += 8;
    }
    if (p[q] != '\n') return false;
    const __m128i first = _mm_sub_epi8(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + at[0])),
                                                          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + at[1]))),
                                       ascii);
    const __m128i third = _mm_sub_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + at[2])), ascii);
    const __m128i whole = combineDigitLanes(first, third, shortDecimalWeights());
    __m128 result = _mm_div_ps(_mm_cvtepi32_ps(whole), _mm_set1_ps(floatPowers[6]));
    result = _mm_xor_ps(result, _mm_castsi128_ps(_mm_setr_epi32(static_cast<int>(sign[0]), static_cast<int>(sign[1]),
                                                                static_cast<int>(sign[2]), 0)));
    _mm_storel_pi(reinterpret_cast<__m64*>(values), result);
    if (count == 3) _mm_store_ss(values + 2, _mm_movehl_ps(result, result));
    p += q;
    return true;
}
#endif

__attribute__((always_inline)) inline bool readFloat(Scanner& s, float* value) {
#ifdef __SSE2__
    if (s.end - s.p >= 20 && readUsualFloat(s.p, value)) return true;
#endif
    skipBlanks(s);
    const char* q = s.p;
    const char* end = s.end;
    bool negative = false;
    if (q < end && (*q == '-' || *q == '+')) {
        negative = *q == '-';
        ++q;
    }
    // The usual exporter's number, d.ddddd with at most seven digits on each
    // side of the point, from two loads.
    if (end - q >= 17) {
        uint64_t whole, fraction;
        unsigned int wholelength = digitRun8(q, &whole);
        const char* r = q + wholelength;
        if (wholelength > 0 && wholelength < 8 && *r != '.' && (*r | 0x20) != 'e' && (*r | 0x20) != 'x') {
            // A whole number of up to seven digits is exact in single precision.
            float result = static_cast<float>(whole);
            *value = negative ? -result : result;
            s.p = r;
            return true;
        }
        if (wholelength < 8 && *r == '.') {
            unsigned int fractionlength = digitRun8(r + 1, &fraction);
            const char* after = r + 1 + fractionlength;
            if (fractionlength < 8 && wholelength + fractionlength > 0 && (*after | 0x20) != 'e') {
                static const uint64_t scale[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
                uint64_t mantissa = whole * scale[fractionlength] + fraction;
                float result = 0.0f;
                bool exact = true;
                if (mantissa != 0 && mantissa <= (1u << 24)) {
                    // Both operands exact in single precision: one correctly
                    // rounded division.
                    result = static_cast<float>(mantissa) / floatPowers[fractionlength];
                } else if (mantissa != 0) {
                    double quotient = static_cast<double>(mantissa) / doublePowers[fractionlength];
                    uint64_t bits;
                    std::memcpy(&bits, &quotient, sizeof bits);
                    exact = quotient >= 1.1754943508222875e-38 && (bits & 0x1FFFFFFFu) != 0x10000000u;
                    result = static_cast<float>(quotient);
                }
                if (exact) {
                    *value = negative ? -result : result;
                    s.p = after;
                    return true;
                }
            }
        }
    }
    return readFloatGeneral(s, value);
}

// readFloats for any line: the numbers one by one.
inline void readFloatsApart(Scanner& s, float* values, int count) {
    int i = 0;
#ifdef __SSE2__
    // Far from the end of the text, the usual numbers one after another
    // with the position kept at hand.
    if (s.end - s.p >= 20 * count) {
        const char* p = s.p;
        while (i < count && readUsualFloat(p, &values[i])) ++i;
        s.p = p;
    }
#endif
    for (; i < count; ++i)
        if (!readFloat(s, &values[i])) return;
}

// Reads up to `count` floats, stopping at the first that does not convert;
// the values not read keep what they held. The exporter's usual element
// line is taken whole, without a call.
__attribute__((always_inline)) inline void readFloats(Scanner& s, float* values, int count) {
#ifdef __SSE2__
    const char* p = s.p;
    if ((count == 2 || count == 3) && s.end - p >= 32 && readUsualFloatLine(p, values, count)) {
        s.p = p;
        return;
    }
#endif
    readFloatsApart(s, values, count);
}

// The rest of the line as a 128-byte line read takes it: up to TOKEN_LIMIT
// characters, through the line end when it comes first. A carriage return
// right before the line end belongs to the line end: "\r\n" comes back as
// "\n". Writes a terminating NUL into line[128]; returns the length.
size_t readRestOfLine(Scanner& s, char line[TOKEN_LIMIT + 1]);

// The name a keyword's rest of line gives: its second blank-separated word
// when it has two or more, else its first; with no word at all, the whole
// rest of the line as read.
Span nameArgument(const char* line, size_t length);

// The 1-based line number of position `at`.
unsigned int lineOf(const Scanner& s, const char* at);

// Fills a failure record (which may be null) with status 1 and a message
// formatted like printf, always ending in a line end.
void setError(KivError* error, bool tostdout, unsigned int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// A private malloc'ed copy of `length` bytes, NUL-terminated.
char* copyText(const char* text, size_t length);

}  // namespace textscan

#endif
