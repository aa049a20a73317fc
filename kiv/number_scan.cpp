#include "number_scan.h"

#include <charconv>
#include <cstdlib>

#include "allocate.h"

namespace kiv::internal {

namespace {

bool isHexDigit(char c) { return isDigit(static_cast<unsigned char>(c)) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

// A float that does not fit (from_chars leaves the value alone then) rounds
// the way the C library's conversion rounds it: to infinity or towards zero.
// False when a text too long for the stack finds no room for its copy.
bool convertOutOfRange(const char* text, size_t length, float* value) {
    char small[256];
    char* copy = length < sizeof small
                     ? small
                     : static_cast<char*>(allocateArray(length + 1, 1, 0, "kivReadOBJ", "a number's text", nullptr));
    if (!copy) return false;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    *value = std::strtof(copy, nullptr);
    if (copy != small) std::free(copy);
    return true;
}

}  // namespace

bool readFloatSlow(Scanner& s, float* value) {
    const char* start = s.p;
    const char* q = start;
    bool negative = false;
    if (q < s.end && (*q == '-' || *q == '+')) {
        negative = *q == '-';
        ++q;
    }
    // from_chars takes a '-' of its own; one sign is all the conversion allows.
    if (q < s.end && (*q == '-' || *q == '+')) return false;
    bool hex = s.end - q >= 3 && q[0] == '0' && (q[1] | 0x20) == 'x' &&
               (isHexDigit(q[2]) || (q[2] == '.' && s.end - q >= 4 && isHexDigit(q[3])));
    float result = 0.0f;
    std::from_chars_result r = hex ? std::from_chars(q + 2, s.end, result, std::chars_format::hex)
                                   : std::from_chars(q, s.end, result, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return false;
    if (r.ec == std::errc::result_out_of_range) {
        if (!convertOutOfRange(start, static_cast<size_t>(r.ptr - start), value)) return false;
    } else {
        *value = negative ? -result : result;
    }
    s.p = r.ptr;
    return true;
}

bool readDecimalNearEnd(const char* q, const char* end, bool negative, float* value, const char** after) {
    char copy[DECIMAL_BYTES] = {};
    const size_t length = static_cast<size_t>(end - q);
    std::memcpy(copy, q, length);
    const char* stop;
    if (!readDecimal(copy, negative, value, &stop)) return false;
    *after = q + (stop - copy);
    return true;
}

void readFloatsApart(Scanner& s, float* values, int count) {
    const char* p = s.p;
    int i = 0;
    while (i < count && s.end - p >= USUAL_FLOAT_BYTES && readUsualFloat(p, &values[i])) ++i;
    s.p = p;
    for (; i < count; ++i)
        if (!readFloat(s, &values[i])) return;
}

}  // namespace kiv::internal
