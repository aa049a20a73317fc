// Number formatting for the OBJ and MTL writers: the exact bytes that
// printf("%f") and printf("%d") give, without going through stdio for each
// number, and the shortest text that reads back as the same float for the
// faithful form (KIV_EXACT). The printf formatters are inline, as they run
// once per number of a file of millions; digits are written two at a time
// from a table, in 32-bit arithmetic wherever the value fits.
#ifndef KIV_FORMAT_NUMBER_H
#define KIV_FORMAT_NUMBER_H

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Room for any number either formatter writes ("%f" of -FLT_MAX is 47
// characters), terminating NUL not included and not written.
constexpr size_t kivNumberRoom = 64;

// "00" to "99": the two digits of n start at 2 * n.
inline constexpr char kivDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Decimal digits of value, most significant first; returns the count.
inline size_t kivWriteDecimal(uint32_t value, char* out) {
    size_t count = value < 100000u ? (value < 100u ? (value < 10u ? 1 : 2)
                                                   : (value < 1000u    ? 3
                                                      : value < 10000u ? 4
                                                                       : 5))
                                   : (value < 10000000u     ? (value < 1000000u ? 6 : 7)
                                      : value < 100000000u  ? 8
                                      : value < 1000000000u ? 9
                                                            : 10);
    char* end = out + count;
    while (value >= 100u) {
        uint32_t rest = value / 100u;
        end -= 2;
        std::memcpy(end, &kivDigitPairs[2 * (value - 100u * rest)], 2);
        value = rest;
    }
    if (value >= 10u)
        std::memcpy(end - 2, &kivDigitPairs[2 * value], 2);
    else
        end[-1] = static_cast<char>('0' + value);
    return count;
}

// printf("%f") of a float whose magnitude times 10^6 reaches 1.8e19, or of
// infinity or NaN: printf itself does the work.
size_t kivFormatFloatByPrintf(float value, char* out);

// printf("%f", value): fixed notation, six decimals, "-" for every negative
// sign bit (so -0 and tiny negatives give "-0.000000"), "inf"/"nan" forms as
// printf writes them. Writes at most kivNumberRoom bytes to out and returns
// the count.
//
// A float times 10^6 is exact in double (24 significant bits times 15625
// fits in 53), so rounding that product to an integer, half to even as in the
// default rounding mode, yields the very digits printf derives from the
// exact decimal value. Below 2^52, adding and taking away 2^52 is that
// rounding (as nearbyint does it, in the current mode); above, every double
// already is an integer.
inline size_t kivFormatFloat(float value, char* out) {
    double scaled = std::fabs(static_cast<double>(value)) * 1e6;
    if (!(scaled < 1.8e19)) return kivFormatFloatByPrintf(value, out);
#if FLT_EVAL_METHOD == 0
    constexpr double twoTo52 = 4503599627370496.0;
    if (scaled < twoTo52) scaled = (scaled + twoTo52) - twoTo52;
#else
    // Sums kept in wider registers would not round at 2^52.
    scaled = std::nearbyint(scaled);
#endif
    uint64_t units = static_cast<uint64_t>(scaled);
    size_t length = 0;
    if (std::signbit(value)) out[length++] = '-';
    uint64_t whole = units / 1000000u;
    uint32_t fraction = static_cast<uint32_t>(units - whole * 1000000u);
    if (whole <= UINT32_MAX) {
        length += kivWriteDecimal(static_cast<uint32_t>(whole), out + length);
    } else {
        // At most 13 digits: the first ones, then nine more.
        uint64_t high = whole / 1000000000u;
        uint32_t low = static_cast<uint32_t>(whole - high * 1000000000u);
        length += kivWriteDecimal(static_cast<uint32_t>(high), out + length);
        char* digits = out + length;
        uint32_t top = low / 10000000u;  // the first two of the nine
        low -= top * 10000000u;
        digits[0] = static_cast<char>('0' + top / 10u);
        digits[1] = static_cast<char>('0' + top % 10u);
        for (int i = 8; i >= 2; --i) {
            digits[i] = static_cast<char>('0' + low % 10u);
            low /= 10u;
        }
        length += 9;
    }
    char* digits = out + length;
    digits[0] = '.';
    uint32_t first = fraction / 10000u;
    uint32_t rest = fraction - 10000u * first;
    uint32_t second = rest / 100u;
    std::memcpy(digits + 1, &kivDigitPairs[2 * first], 2);
    std::memcpy(digits + 3, &kivDigitPairs[2 * second], 2);
    std::memcpy(digits + 5, &kivDigitPairs[2 * (rest - 100u * second)], 2);
    return length + 7;
}

// printf("%d") of the same bits: counts above INT_MAX come out negative.
inline size_t kivFormatIndex(unsigned int value, char* out) {
    if (value <= 0x7FFFFFFFu) return kivWriteDecimal(value, out);
    out[0] = '-';
    return 1 + kivWriteDecimal(0u - value, out + 1);
}

// The shortest decimal text that reads back as exactly this float (as
// std::to_chars writes it: no locale, the same bytes on every platform;
// fixed or exponent notation, whichever is shorter, so 1e-7 is "1e-07" and
// 0.5 is "0.5"); "-0" for negative zero, "inf", "-inf", "nan" and "-nan"
// (a NaN's payload is not kept). Writes at most kivNumberRoom bytes to out
// and returns the count.
inline size_t kivFormatFloatShortest(float value, char* out) {
    return static_cast<size_t>(std::to_chars(out, out + kivNumberRoom, value).ptr - out);
}

// The shininess an MTL reader stores for the float `ns` of an Ns line: the
// file's 0..1000 onto OpenGL's 0..128, each step rounded to a float.
inline float kivShininessOfNs(float ns) {
    volatile float step = ns / 1000.0f;
    return step * 128.0f;
}

// The Ns text for `shininess` in the faithful form: the shortest decimal
// whose kivShininessOfNs is exactly `shininess`, of those nearest the exact
// inverse when several are as short; when no float gives it, the float whose
// shininess lies nearest. Writes at most kivNumberRoom bytes and returns the
// count.
size_t kivFormatShininess(float shininess, char* out);

#endif
