#include "format_number.h"

#include <cstdio>

size_t kivFormatFloatByPrintf(float value, char* out) {
    char text[kivNumberRoom + 1];
    int length = std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    std::memcpy(out, text, static_cast<size_t>(length));
    return static_cast<size_t>(length);
}
