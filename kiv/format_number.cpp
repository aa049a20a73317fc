#include "format_number.h"

#include <cstdio>

size_t kivFormatFloatByPrintf(float value, char* out) {
    char text[kivNumberRoom + 1];
    int length = std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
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

bool sameBits(float a, float b) {
    uint32_t abits, bbits;
    std::memcpy(&abits, &a, sizeof abits);
    std::memcpy(&bbits, &b, sizeof bbits);
    return abits == bbits;
}

// Floats of one shininess looked at for the shortest text: the run is a
// handful of floats (the mapping shrinks by 0.128), but near zero thousands
// of subnormals share one; the nearest of them are enough there.
constexpr int RUN_LOOKS = 64;

}  // namespace

// kivShininessOfNs never decreases along the floats, so the floats that give
// `shininess` form one run, found by bisection over the keys.
size_t kivFormatShininess(float shininess, char* out) {
    // A NaN reads back as a NaN; a zero, of either sign, as itself.
    if (std::isnan(shininess) || shininess == 0.0f) return kivFormatFloatShortest(shininess, out);
    const uint32_t lowest = keyOf(-INFINITY), highest = keyOf(INFINITY);
    // The first key whose shininess is not below `shininess`.
    uint32_t low = lowest, high = highest + 1;
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        if (kivShininessOfNs(floatOfKey(middle)) < shininess)
            low = middle + 1;
        else
            high = middle;
    }
    const double inverse = static_cast<double>(shininess) / 128.0 * 1000.0;
    char best[kivNumberRoom];
    size_t bestlength = 0;
    double bestdistance = 0;
    for (uint32_t key = low; key <= highest && key - low < RUN_LOOKS; ++key) {
        float ns = floatOfKey(key);
        float got = kivShininessOfNs(ns);
        if (got != shininess) break;
        if (!sameBits(got, shininess)) continue;  // -0 for +0 or the other way
        char text[kivNumberRoom];
        size_t length = kivFormatFloatShortest(ns, text);
        double distance = std::fabs(static_cast<double>(ns) - inverse);
        if (bestlength == 0 || length < bestlength || (length == bestlength && distance < bestdistance)) {
            std::memcpy(best, text, length);
            bestlength = length;
            bestdistance = distance;
        }
    }
    if (bestlength == 0) {
        // No float gives it: of the last float below and the first above,
        // the one whose shininess lies nearer (the lower one on a tie).
        float above = low <= highest ? floatOfKey(low) : INFINITY;
        float below = low > lowest ? floatOfKey(low - 1) : -INFINITY;
        double up = std::fabs(static_cast<double>(kivShininessOfNs(above)) - shininess);
        double down = std::fabs(static_cast<double>(kivShininessOfNs(below)) - shininess);
        return kivFormatFloatShortest(down <= up ? below : above, out);
    }
    std::memcpy(out, best, bestlength);
    return bestlength;
}
