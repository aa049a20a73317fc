// The scanner both readers share: the file's text in one memory block, read
// the way formatted stream input reads it (tokens of at most 127 characters,
// rest-of-line reads of at most 127 characters, decimal numbers that skip any
// blanks before them, line ends included), without ever reading past the end
// of the block. A conversion that fails consumes only the blanks before it.
#ifndef KIV_TEXT_SCAN_H
#define KIV_TEXT_SCAN_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compiler.h"
#include "simd.h"

namespace kiv::internal {

// Characters a token or a rest-of-line read holds at most (a 128-byte buffer).
constexpr size_t TOKEN_LIMIT = 127;

struct Scanner {
    const char* begin;  // start of the whole text, for line numbers
    const char* p;      // next character to read
    const char* end;    // one past the last character
};

struct Span {
    const char* text;
    size_t length;
};

// The white space of the C locale's character classification.
inline bool isBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline bool isDigit(unsigned char c) { return static_cast<unsigned char>(c - '0') < 10; }

// The hot loops below walk a local pointer: stores through s.p inside them
// could alias the characters read and would be kept in memory.
inline void skipBlanks(Scanner& s) {
    const char* p = s.p;
    const char* end = s.end;
    while (p < end && isBlank(static_cast<unsigned char>(*p))) ++p;
    s.p = p;
}

// The next run of non-blank characters, cut after TOKEN_LIMIT characters (the
// rest of a longer run is the next token). Empty at the end of the text.
inline Span readToken(Scanner& s) {
    skipBlanks(s);
    const char* start = s.p;
    const char* limit = static_cast<size_t>(s.end - start) > TOKEN_LIMIT ? start + TOKEN_LIMIT : s.end;
    const char* p = start;
    while (p < limit && !isBlank(static_cast<unsigned char>(*p))) ++p;
    s.p = p;
    return Span{start, static_cast<size_t>(p - start)};
}

// Bytes a 16-byte look at the text reads.
constexpr ptrdiff_t LOOK_BYTES = 16;

// Looks skipLine takes before it calls memchr: lines of up to 64 bytes.
constexpr int SHORT_LINE_LOOKS = 4;

// Skips through the next line end (or to the end of the text). Short lines,
// the usual case, are searched 16 bytes at a time without a call.
inline void skipLine(Scanner& s) {
    const char* p = s.p;
    for (int i = 0; i < SHORT_LINE_LOOKS && s.end - p >= LOOK_BYTES; ++i, p += LOOK_BYTES) {
        const uint32_t newline = newlineMask16(p);
        if (newline) {
            s.p = p + trailingZeros32(newline) + 1;
            return;
        }
    }
    const void* newline = std::memchr(p, '\n', static_cast<size_t>(s.end - p));
    s.p = newline ? static_cast<const char*>(newline) + 1 : s.end;
}

// Takes the literal character c when it comes next.
inline bool matchChar(Scanner& s, char c) {
    if (s.p < s.end && *s.p == c) {
        ++s.p;
        return true;
    }
    return false;
}

// The rest of the line as a 128-byte line read takes it: up to TOKEN_LIMIT
// characters, through the line end when it comes first. A carriage return
// right before the line end belongs to the line end: "\r\n" comes back as
// "\n". Writes a terminating NUL into line[128]; returns the length.
size_t readRestOfLine(Scanner& s, char line[TOKEN_LIMIT + 1]);

// The name a keyword's rest of line gives: its second blank-separated word
// when it has two or more, else its first; with no word at all, the whole
// rest of the line as read.
Span nameArgument(const char* line, size_t length);

// The name of newmtl and usemtl: the keyword's rest of line, up to a NUL
// when it holds one, without its leading and trailing blanks (line end
// included), blanks inside kept; the empty name when it holds no word.
Span materialName(const char* line, size_t length);

// Where a text's first line begins: past a UTF-8 byte-order mark when the
// text starts with one (editors on Windows write it), else at its start.
inline const char* pastByteOrderMark(const char* text, size_t length) {
    return length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? text + 3 : text;
}

// The 1-based line number of position `at`.
unsigned int lineOf(const Scanner& s, const char* at);

}  // namespace kiv::internal

#endif
