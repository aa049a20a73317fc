#include "format_number.h"

#include <cstdio>

size_t kivFormatFloatByPrintf(float value, char* out) {
    char text[kivNumberRoom + 1];
    int length = std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    // Leaves out the NUL, which out need not hold.
    std::memcpy(out, text, static_cast<size_t>(length));
    return static_cast<size_t>(length);
}

namespace {

// The floats other than NaN in the order of their values, as unsigned keys:
// -inf has the smallest, +inf the largest, -0 comes right before +0.
uint32_t keyOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

float floatOfKey(uint32_t key) {
    uint32_t bits = (key & 0x80000000u) ? key & 0x7FFFFFFFu : ~key;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The first key whose float's shininess lies above `shininess`, or with
// `reaching`, is not below it: kivShininessOfNs never decreases along the
// keys, so a bisection finds it.
uint32_t firstKeyPast(float shininess, bool reaching) {
    uint32_t low = keyOf(-INFINITY), high = keyOf(INFINITY) + 1;
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        float got = kivShininessOfNs(floatOfKey(middle));
        if (reaching ? got < shininess : got <= shininess)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// The best Ns text so far: the shortest, then the nearest to the exact
// inverse of the shininess.
struct Candidate {
    char text[kivNumberRoom];
    size_t length;  // 0 while there is none
    double distance;
};

void consider(Candidate& best, float ns, double inverse) {
    char text[kivNumberRoom];
    size_t length = kivFormatFloatShortest(ns, text);
    double distance = std::fabs(static_cast<double>(ns) - inverse);
    if (best.length != 0 && (length > best.length || (length == best.length && distance >= best.distance))) return;
    std::memcpy(best.text, text, length);
    best.length = length;
    best.distance = distance;
}

// Runs of floats of one shininess up to this long are looked at float by
// float: the mapping shrinks by 0.128, so a run is a handful of floats, but
// where Ns / 1000 is subnormal (below about 1e-35) hundreds share one.
constexpr uint32_t RUN_SCAN = 64;

// The float of the decimal of fewest significant digits in the stretch of
// reals that reads as the run first..end-1: the decimal of that many digits
// nearest the stretch's middle lies in it whenever any does. Every candidate
// is read back and checked; none found leaves `best` as it is.
void considerFewestDigits(Candidate& best, float shininess, uint32_t first, uint32_t end, double inverse) {
    const double low = 0.5 * (static_cast<double>(floatOfKey(first - 1)) + floatOfKey(first));
    const double high = 0.5 * (static_cast<double>(floatOfKey(end - 1)) + floatOfKey(end));
    const double middle = 0.5 * low + 0.5 * high;
    for (int digits = 1; digits <= 9; ++digits) {
        char text[kivNumberRoom];
        char* stop = std::to_chars(text, text + sizeof text, middle, std::chars_format::scientific, digits - 1).ptr;
        float ns;
        std::from_chars_result read = std::from_chars(text, stop, ns);
        if (read.ec == std::errc() && read.ptr == stop && kivShininessOfNs(ns) == shininess) {
            consider(best, ns, inverse);
            return;
        }
    }
}

}  // namespace

// The floats that give `shininess` form one run of keys, first..end-1.
size_t kivFormatShininess(float shininess, char* out) {
    // A NaN reads back as a NaN; a zero, of either sign, as itself.
    if (std::isnan(shininess) || shininess == 0.0f) return kivFormatFloatShortest(shininess, out);
    const uint32_t lowest = keyOf(-INFINITY), highest = keyOf(INFINITY);
    const uint32_t first = firstKeyPast(shininess, true), end = firstKeyPast(shininess, false);
    if (first == end) {
        // No float gives it: of the last float below and the first above,
        // the one whose shininess lies nearer (the lower one on a tie).
        float above = first <= highest ? floatOfKey(first) : INFINITY;
        float below = first > lowest ? floatOfKey(first - 1) : -INFINITY;
        double up = std::fabs(static_cast<double>(kivShininessOfNs(above)) - shininess);
        double down = std::fabs(static_cast<double>(kivShininessOfNs(below)) - shininess);
        return kivFormatFloatShortest(down <= up ? below : above, out);
    }
    const double inverse = static_cast<double>(shininess) / 128.0 * 1000.0;
    Candidate best{{}, 0, 0.0};
    if (end - first <= RUN_SCAN) {
        for (uint32_t key = first; key < end; ++key) consider(best, floatOfKey(key), inverse);
    } else {
        // Long runs lie far from both infinities, so their neighbours exist.
        considerFewestDigits(best, shininess, first, end, inverse);
        consider(best, floatOfKey(first), inverse);
    }
    std::memcpy(out, best.text, best.length);
    return best.length;
}
