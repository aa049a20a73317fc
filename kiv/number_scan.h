// Numbers as the formatted stream conversions read them, over the shared
// scanner: integers for face corners, floats for elements and colours. A
// float goes through these tiers, the first that takes it deciding:
//   1. readUsualFloatLine: an element line of the exporter's "%f" numbers
//      under ten (d.dddddd, any signs), all its numbers at once;
//   2. readUsualFloat: a number whose point and digits fit eight bytes
//      (".5", "0.25", "-1.49995"), one correctly rounded division;
//   3. readFloat's decimal: up to seven digits either side of the point,
//      or a whole number, from two 8-byte loads;
//   4. readFloatSlow: std::from_chars, correctly rounded, for everything
//      else (exponents, long mantissas, infinities, NaNs, hexadecimal), and
//      strtof only for a value outside the float range.
// Every tier gives the float strtof gives for the same text.
#ifndef KIV_NUMBER_SCAN_H
#define KIV_NUMBER_SCAN_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compiler.h"
#include "simd.h"
#include "text_scan.h"

namespace kiv::internal {

// Index values from this magnitude on no longer grow: they fit no count.
constexpr long long INDEX_CEILING = 1000000000000000LL;

// Bytes that must be readable from where each tier starts: its loads reach
// that far whatever the text holds.
constexpr ptrdiff_t USUAL_LINE_BYTES = 32;   // three numbers of 10 bytes and the line end, in two 16-byte looks
constexpr ptrdiff_t USUAL_FLOAT_BYTES = 18;  // a blank, a sign and a 16-byte look
constexpr ptrdiff_t DECIMAL_BYTES = 17;      // an 8-byte load, the point and another 8-byte load

// Powers of ten, exact in their type.
constexpr double doublePowers[8] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
constexpr float floatPowers[8] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};

// The smallest normal float, as a double.
constexpr double FLOAT_MIN_NORMAL = 1.1754943508222875e-38;

// The run of decimal digits at p, read from one 8-byte load: returns its
// length (0 to 7) and stores its value, or returns 8 for a run of eight or
// more (value not stored). p + 8 must not pass the end of the text.
inline unsigned int digitRun8(const char* p, uint64_t* value) {
    // Byte by byte, c - '0' is below 10 only for digits; a borrow or carry
    // only disturbs the bytes after the first non-digit (later characters).
    const uint64_t digits = load64(p) - 0x3030303030303030ULL;
    const uint64_t stops = (digits | (digits + 0x7676767676767676ULL)) & 0x8080808080808080ULL;
    if (!stops) return 8;
    const unsigned int length = trailingZeros64(stops) >> 3;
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

// The float with its sign bit set when `minus` (exactly -value, zero too).
inline float withSign(float value, bool minus) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits ^= static_cast<uint32_t>(minus) << 31;
    std::memcpy(&value, &bits, sizeof bits);
    return value;
}

// Tier 1. The exporter's usual element line, whole: `count` (2 or 3)
// numbers, each after a single space, an optional minus and d.dddddd, then
// the line end (a carriage return before it passed over); USUAL_LINE_BYTES
// at p readable. The seven digits of each
// are combined together, then each divided once (correctly rounded, so the
// float strtof gives). On success p moves to the line end; false, with
// nothing changed, for any other line.
KIV_ALWAYS_INLINE bool readUsualFloatLine(const char*& p, float* values, int count) {
    const uint32_t digit = digitMask16(p) | digitMask16(p + LOOK_BYTES) << 16;
    unsigned int at[3] = {0, 0, 0};
    bool minus[3] = {false, false, false};
    unsigned int q = 0;
    for (int i = 0; i < count; ++i) {
        if (p[q] != ' ') return false;
        minus[i] = p[q + 1] == '-';
        q += 1 + minus[i];
        // d.dddddd: digits at q and q + 2 to q + 7, the point between.
        if (((digit >> q) & 0xFF) != 0xFD || p[q + 1] != '.') return false;
        at[i] = q;
        q += 8;
    }
    // The line end, or a carriage return before it (a blank, passed over).
    if (p[q] != '\n') {
        if (p[q] != '\r' || p[q + 1] != '\n') return false;
        ++q;
    }
    convertUsualDecimals(p, at, minus, count, values);
    p += q;
    return true;
}

// The short decimal at q, when the point and the digits both sides of it
// fit the first eight bytes ("1.49995", ".5", "0.25"): at most seven digits,
// so an exact single-precision mantissa, and one correctly rounded
// division. LOOK_BYTES at q readable. False, with nothing stored, for
// anything else.
inline bool readShortDecimal(const char* q, const char** after, float* value) {
    const uint32_t stops = ~digitMask16(q);
    const unsigned int point = trailingZeros32(stops);
    if (point >= 8 || q[point] != '.') return false;
    const unsigned int stop = trailingZeros32(stops & ~((2u << point) - 1));
    const unsigned int count = stop - 1;  // digits
    if (stop > 8 || count == 0 || (q[stop] | 0x20) == 'e') return false;
    // The digits without the point, moved up to the top bytes (leading
    // zeros below them), then combined.
    const uint64_t word = load64(q);
    const uint64_t below = (uint64_t{1} << (8 * point)) - 1;
    const uint64_t digits = ((word & below) | ((word >> 8) & ~below)) - 0x3030303030303030ULL;
    *value = static_cast<float>(combineDigits(digits << (8 * (8 - count)))) / floatPowers[count - point];
    *after = q + stop;
    return true;
}

// Tier 2. The usual number between others at p, USUAL_FLOAT_BYTES readable:
// a single blank or none, an optional sign and a short decimal, taken
// without a bounds check or a branch on the sign. On success p moves past
// it; false, with nothing changed, for anything else.
inline bool readUsualFloat(const char*& p, float* value) {
    const char* q = p + (*p == ' ');
    if (isBlank(static_cast<unsigned char>(*q))) return false;
    const bool minus = *q == '-';
    q += minus | (*q == '+');
    float result;
    if (!readShortDecimal(q, &p, &result)) return false;
    *value = withSign(result, minus);
    return true;
}

// Tier 4: the general case. s.p stands after the blanks.
bool readFloatSlow(Scanner& s, float* value);

// Tier 3 at q (after the sign): a decimal of up to seven digits either side
// of the point, or a whole number, from two 8-byte loads; DECIMAL_BYTES at q
// readable, any of them past the text's end reading as NUL. On success
// *after is where it ends; false, with nothing stored, for anything else.
KIV_ALWAYS_INLINE bool readDecimal(const char* q, bool negative, float* value, const char** after) {
    uint64_t whole, fraction;
    const unsigned int wholelength = digitRun8(q, &whole);
    const char* r = q + wholelength;
    if (wholelength > 0 && wholelength < 8 && *r != '.' && (*r | 0x20) != 'e' && (*r | 0x20) != 'x') {
        // A whole number of up to seven digits is exact in single precision.
        *value = withSign(static_cast<float>(whole), negative);
        *after = r;
        return true;
    }
    if (wholelength >= 8 || *r != '.') return false;
    const unsigned int fractionlength = digitRun8(r + 1, &fraction);
    const char* end = r + 1 + fractionlength;
    if (fractionlength >= 8 || wholelength + fractionlength == 0 || (*end | 0x20) == 'e') return false;
    static const uint64_t scale[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    const uint64_t mantissa = whole * scale[fractionlength] + fraction;
    float result = 0.0f;
    if (mantissa != 0 && mantissa <= (1u << 24)) {
        // Both operands exact in single precision: one correctly rounded
        // division.
        result = static_cast<float>(mantissa) / floatPowers[fractionlength];
    } else if (mantissa != 0) {
        // Exact operands, one correctly rounded double division; rounding
        // that to a float rounds twice, which only a double exactly halfway
        // between two floats (or one below the normal range) can tell: those
        // go the general way.
        const double quotient = static_cast<double>(mantissa) / doublePowers[fractionlength];
        uint64_t bits;
        std::memcpy(&bits, &quotient, sizeof bits);
        if (quotient < FLOAT_MIN_NORMAL || (bits & 0x1FFFFFFFu) == 0x10000000u) return false;
        result = static_cast<float>(quotient);
    }
    *value = withSign(result, negative);
    *after = end;
    return true;
}

// Tier 3 for a number that stands closer than DECIMAL_BYTES to the end of
// the text (a library's last line, say), on a copy with NULs after it: the
// general way costs a fresh process its first call into the C++ library.
bool readDecimalNearEnd(const char* q, const char* end, bool negative, float* value, const char** after);

// A float as the formatted float conversion reads it, after any blanks:
// optional sign, digits with an optional point, optional exponent; also
// "inf", "infinity", "nan" and hexadecimal forms such as "0x1p3". Tier 3
// here, tier 4 for what it does not take.
KIV_ALWAYS_INLINE bool readFloat(Scanner& s, float* value) {
    skipBlanks(s);
    const char* q = s.p;
    const char* end = s.end;
    bool negative = false;
    if (q < end && (*q == '-' || *q == '+')) {
        negative = *q == '-';
        ++q;
    }
    const char* after;
    if (end - q >= DECIMAL_BYTES ? readDecimal(q, negative, value, &after)
                                 : readDecimalNearEnd(q, end, negative, value, &after)) {
        s.p = after;
        return true;
    }
    return readFloatSlow(s, value);
}

// readFloats past tier 1: the usual numbers one after another with the
// position kept at hand, then the rest one by one.
void readFloatsApart(Scanner& s, float* values, int count);

// Reads up to `count` floats, stopping at the first that does not convert;
// the values not read keep what they held.
KIV_ALWAYS_INLINE void readFloats(Scanner& s, float* values, int count) {
    const char* p = s.p;
    if ((count == 2 || count == 3) && s.end - p >= USUAL_LINE_BYTES && readUsualFloatLine(p, values, count)) {
        s.p = p;
        return;
    }
    readFloatsApart(s, values, count);
}

}  // namespace kiv::internal

#endif
