#include "kiv/text_scan.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "kiv/kiv.h"

namespace textscan {

namespace {

bool isHexDigit(char c) { return isDigit(static_cast<unsigned char>(c)) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

// A float that does not fit (from_chars leaves the value alone then) rounds
// the way the C library's conversion rounds it: to infinity or towards zero.
float convertOutOfRange(const char* text, size_t length) {
    char small[256];
    char* copy = length < sizeof small ? small : static_cast<char*>(std::malloc(length + 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    float value = std::strtof(copy, nullptr);
    if (copy != small) std::free(copy);
    return value;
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
        *value = convertOutOfRange(start, static_cast<size_t>(r.ptr - start));
    } else {
        *value = negative ? -result : result;
    }
    s.p = r.ptr;
    return true;
}

bool readFloatGeneral(Scanner& s, float* value) {
    const char* q = s.p;
    const char* end = s.end;
    bool negative = false;
    if (q < end && (*q == '-' || *q == '+')) {
        negative = *q == '-';
        ++q;
    }
    const char* digitsstart = q;
    uint64_t mantissa = 0;
    int significant = 0;  // digits in mantissa, leading zeros not counted
    int64_t exponent = 0;
    bool anydigit = false;
    while (q < end && isDigit(static_cast<unsigned char>(*q))) {
        anydigit = true;
        if (significant >= 19) return readFloatSlow(s, value);
        mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
        if (mantissa != 0) ++significant;
        ++q;
    }
    if (q < end && *q == '.') {
        ++q;
        while (q < end && isDigit(static_cast<unsigned char>(*q))) {
            anydigit = true;
            if (significant >= 19) return readFloatSlow(s, value);
            mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
            if (mantissa != 0) ++significant;
            --exponent;
            ++q;
        }
    }
    if (!anydigit) return readFloatSlow(s, value);
    if (q < end && (*q | 0x20) == 'x' && q == digitsstart + 1 && *digitsstart == '0') return readFloatSlow(s, value);
    if (q < end && (*q | 0x20) == 'e') {
        const char* e = q + 1;
        bool negativeexponent = false;
        if (e < end && (*e == '-' || *e == '+')) {
            negativeexponent = *e == '-';
            ++e;
        }
        if (e < end && isDigit(static_cast<unsigned char>(*e))) {
            int written = 0;
            do {
                if (written < 100000) written = written * 10 + (*e - '0');
                ++e;
            } while (e < end && isDigit(static_cast<unsigned char>(*e)));
            exponent += negativeexponent ? -written : written;
            q = e;
        }
    }
    float result = 0.0f;
    if (mantissa != 0) {
        if (mantissa > (uint64_t(1) << 53) || exponent < -22 || exponent > 22) return readFloatSlow(s, value);
        double exact = static_cast<double>(mantissa);
        exact = exponent < 0 ? exact / doublePowers[-exponent] : exact * doublePowers[exponent];
        // Outside the normal float range, or exactly halfway between two
        // floats, the double's rounding would decide: leave it to the slow way.
        uint64_t bits;
        std::memcpy(&bits, &exact, sizeof bits);
        if (exact < 1.1754943508222875e-38 || exact > 1.7014118346046923e38 || (bits & 0x1FFFFFFFu) == 0x10000000u)
            return readFloatSlow(s, value);
        result = static_cast<float>(exact);
    }
    *value = negative ? -result : result;
    s.p = q;
    return true;
}

size_t readRestOfLine(Scanner& s, char line[TOKEN_LIMIT + 1]) {
    size_t length = 0;
    while (s.p < s.end && length < TOKEN_LIMIT) {
        char c = *s.p++;
        if (c == '\r' && s.p < s.end && *s.p == '\n') {
            ++s.p;
            c = '\n';
        }
        line[length++] = c;
        if (c == '\n') break;
    }
    line[length] = '\0';
    return length;
}

Span nameArgument(const char* line, size_t length) {
    Span words[2] = {{nullptr, 0}, {nullptr, 0}};
    int found = 0;
    size_t i = 0;
    while (found < 2) {
        while (i < length && isBlank(static_cast<unsigned char>(line[i]))) ++i;
        if (i == length) break;
        size_t start = i;
        while (i < length && !isBlank(static_cast<unsigned char>(line[i]))) ++i;
        words[found++] = Span{line + start, i - start};
    }
    if (found == 2) return words[1];
    if (found == 1) return words[0];
    return Span{line, length};
}

unsigned int lineOf(const Scanner& s, const char* at) {
    unsigned int line = 1;
    const char* p = s.begin;
    while (p < at) {
        const void* newline = std::memchr(p, '\n', static_cast<size_t>(at - p));
        if (!newline) break;
        ++line;
        p = static_cast<const char*>(newline) + 1;
    }
    return line;
}

void setError(KivError* error, bool tostdout, unsigned int line, const char* format, ...) {
    if (!error) return;
    error->status = 1;
    error->tostdout = tostdout;
    error->line = line;
    va_list arguments;
    va_start(arguments, format);
    int written = std::vsnprintf(error->message, sizeof error->message, format, arguments);
    va_end(arguments);
    // A message cut short by a very long path still ends its line.
    if (written >= static_cast<int>(sizeof error->message)) {
        error->message[sizeof error->message - 2] = '\n';
        error->message[sizeof error->message - 1] = '\0';
    }
}

char* copyText(const char* text, size_t length) {
    char* copy = static_cast<char*>(std::malloc(length + 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

}  // namespace textscan
