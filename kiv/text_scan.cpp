/*
 * Cuts lines and names out of the text a Scanner walks. readRestOfLine copies into the caller's
 * buffer and moves the scanner on; nameArgument and materialName pick a name from a line without
 * copying, so their spans last only as long as that line. lineOf moves nothing and counts line
 * ends from the text's start.
 */
#include "text_scan.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kiv::internal {

// The line's bytes copied at once up to its line end, found by memchr
// within the first TOKEN_LIMIT + 1 bytes: a CRLF pair there is the line's
// end, one character.
size_t readRestOfLine(Scanner& s, char line[TOKEN_LIMIT + 1]) {
    const char* p = s.p;
    const size_t left = static_cast<size_t>(s.end - p);
    // One byte more than fits is searched, so a CRLF whose '\n' is the 128th byte is still seen
    // whole.
    const size_t window = left < TOKEN_LIMIT + 1 ? left : TOKEN_LIMIT + 1;
    const char* newline = window ? static_cast<const char*>(std::memchr(p, '\n', window)) : nullptr;
    size_t length, used;
    if (newline) {
        const size_t at = static_cast<size_t>(newline - p);
        if (at > 0 && p[at - 1] == '\r') {
            // For "ab\r\n", at is 3: three characters are stored, "ab\n", and four consumed.
            length = at;
            used = at + 1;
            std::memcpy(line, p, at - 1);
            line[at - 1] = '\n';
        } else if (at < TOKEN_LIMIT) {
            length = used = at + 1;
            std::memcpy(line, p, length);
        } else {
            // The '\n' is the 128th byte with no '\r' before it: it stays unread for the next
            // call.
            length = used = TOKEN_LIMIT;
            std::memcpy(line, p, length);
        }
    } else {
        length = used = window < TOKEN_LIMIT ? window : TOKEN_LIMIT;
        std::memcpy(line, p, length);
    }
    line[length] = '\0';
    s.p = p + used;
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
