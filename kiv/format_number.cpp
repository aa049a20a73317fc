#include "kiv/format_number.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Decimal digits of value, most significant first; returns the count.
size_t writeUnsigned(uint64_t value, char* out)
{
    char digits[20];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (size_t i = 0; i < count; ++i)
        out[i] = digits[count - 1 - i];
    return count;
}

}  // namespace

// A float times 10^6 is exact in double (24 significant bits times 15625
// fits in 53), so rounding that product to an integer, half to even as in the
// default rounding mode, yields the very digits printf derives from the
// exact decimal value. Beyond 64-bit integers, and for infinities and NaN,
// printf itself does the work.
size_t kivFormatFloat(float value, char* out)
{
    double scaled = std::fabs(static_cast<double>(value)) * 1e6;
    if (!(scaled < 1.8e19)) {
        char text[kivNumberRoom + 1];
        int length = std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
        std::memcpy(out, text, static_cast<size_t>(length));
        return static_cast<size_t>(length);
    }
    uint64_t units = static_cast<uint64_t>(std::nearbyint(scaled));
    size_t length = 0;
    if (std::signbit(value))
        out[length++] = '-';
    length += writeUnsigned(units / 1000000, out + length);
    out[length++] = '.';
    uint64_t fraction = units % 1000000;
    for (int i = 5; i >= 0; --i) {
        out[length + static_cast<size_t>(i)] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    return length + 6;
}

size_t kivFormatIndex(unsigned int value, char* out)
{
    int64_t number = static_cast<int32_t>(value);
    size_t length = 0;
    if (number < 0) {
        out[length++] = '-';
        number = -number;
    }
    return length + writeUnsigned(static_cast<uint64_t>(number), out + length);
}
