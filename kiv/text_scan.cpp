#include "text_scan.h"

#include <cstdio>
#include <cstdlib>

namespace kiv::internal {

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

Span materialName(const char* line, size_t length) {
    const void* nul = std::memchr(line, '\0', length);
    if (nul) length = static_cast<size_t>(static_cast<const char*>(nul) - line);
    size_t start = 0;
    while (start < length && isBlank(static_cast<unsigned char>(line[start]))) ++start;
    while (length > start && isBlank(static_cast<unsigned char>(line[length - 1]))) --length;
    return Span{line + start, length - start};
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

}  // namespace kiv::internal
