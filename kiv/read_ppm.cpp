// Raw (P6) PPM images: a magic line, the width, height and maxval on the
// header lines that follow (lines starting with '#' are comments), and the
// pixel data from the start of the line after maxval.
#include "kiv/kiv.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "allocate.h"
#include "message.h"
#include "platform.h"

namespace {

// Header lines hold at most this many characters before their line end.
constexpr size_t LINE_LIMIT = 69;

enum LineResult { LINE_READ, LINE_TOO_LONG, LINE_NONE };

// Reads one line up to its line end, keeping at most LINE_LIMIT characters
// in `line` (NUL-terminated, without the line end). LINE_TOO_LONG means the
// line held more and was consumed whole; LINE_NONE that the file had ended.
LineResult readLine(std::FILE* file, char (&line)[LINE_LIMIT + 1]) {
    size_t length = 0;
    bool toolong = false;
    int c = std::getc(file);
    if (c == EOF) {
        line[0] = '\0';
        return LINE_NONE;
    }
    while (c != EOF && c != '\n') {
        if (length < LINE_LIMIT) {
            line[length++] = static_cast<char>(c);
        } else {
            toolong = true;
        }
        c = std::getc(file);
    }
    line[length] = '\0';
    return toolong ? LINE_TOO_LONG : LINE_READ;
}

// Scans up to `wanted` decimal integers from the start of `text`, each after
// optional white space and with an optional sign, stopping at the first text
// that is not one. Values beyond the int range are kept saturated, so that
// the range checks refuse them. Returns how many were scanned.
int scanIntegers(const char* text, int wanted, long long* values) {
    const long long saturation = 1LL << 40;
    int found = 0;
    const char* p = text;
    while (found < wanted) {
        while (std::isspace(static_cast<unsigned char>(*p))) {
            ++p;
        }
        bool negative = false;
        if (*p == '+' || *p == '-') {
            negative = *p == '-';
            ++p;
        }
        if (!std::isdigit(static_cast<unsigned char>(*p))) {
            break;
        }
        long long value = 0;
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            if (value < saturation) {
                value = value * 10 + (*p - '0');
            }
            ++p;
        }
        values[found++] = negative ? -value : value;
    }
    return found;
}

// False when the file is seekable and holds fewer than `size` bytes after
// the current position, which it keeps.
bool pixelDataFits(std::FILE* file, size_t size) {
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) {
        return true;
    }
    const long end = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return end < 0 || static_cast<unsigned long>(end - here) >= size;
}

unsigned char* refuse(std::FILE* file, const char* filename, const char* reason) {
    kiv::internal::sendMessage(KIV_FAILURE, kiv::internal::STREAM_ERROR, "%s: %s\n", filename, reason);
    std::fclose(file);
    return nullptr;
}

}  // namespace

unsigned char* kivReadPPM(const char* filename, int* width, int* height) {
    std::FILE* file = kiv::internal::openStream(filename, "rb");
    if (!file) {
        // In perror's words: the name, a colon and the reason (the reason
        // alone for an empty name).
        const char* reason = std::strerror(errno);
        if (filename[0] == '\0') {
            kiv::internal::sendMessage(KIV_FAILURE, kiv::internal::STREAM_ERROR, "%s\n", reason);
        } else {
            kiv::internal::sendMessage(KIV_FAILURE, kiv::internal::STREAM_ERROR, "%s: %s\n", filename, reason);
        }
        return nullptr;
    }

    // Whatever follows "P6" on the magic line is ignored, however long.
    char line[LINE_LIMIT + 1];
    if (readLine(file, line) == LINE_NONE || line[0] != 'P' || line[1] != '6') {
        return refuse(file, filename, "Not a raw PPM file");
    }

    // width, height, maxval
    long long numbers[3];
    int found = 0;
    while (found < 3) {
        const LineResult result = readLine(file, line);
        if (result == LINE_NONE) {
            return refuse(file, filename, "PPM header ends before width, height and maxval");
        }
        if (line[0] == '#') {
            continue;
        }
        // A longer line would be cut inside its numbers.
        if (result == LINE_TOO_LONG) {
            return refuse(file, filename, "PPM header line too long");
        }
        const int scanned = scanIntegers(line, 3 - found, &numbers[found]);
        if (scanned == 0) {
            return refuse(file, filename, "PPM header line without a number");
        }
        found += scanned;
    }

    const long long w = numbers[0];
    const long long h = numbers[1];
    const long long maxval = numbers[2];
    // The sample count must fit a 32-bit count.
    if (w < 1 || h < 1 || w > UINT32_MAX / 3 || h > UINT32_MAX / 3 / w) {
        return refuse(file, filename, "Bad PPM image size");
    }
    // One byte per sample.
    if (maxval < 1 || maxval > 255) {
        return refuse(file, filename, "Unsupported PPM maxval");
    }

    const size_t size = static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
    // A header can promise gigabytes in a few bytes: where the file's length
    // is known, refuse a short file before allocating its pixels.
    if (!pixelDataFits(file, size)) {
        return refuse(file, filename, "PPM pixel data ends early");
    }
    // No room for the pixels is reported like the other failures, on
    // standard error with a null result, in the library's words for it.
    char what[1100];
    std::snprintf(what, sizeof what, "the pixels of \"%s\"", filename);
    KivError error;
    unsigned char* pixels =
        static_cast<unsigned char*>(kiv::internal::allocateArray(size, 1, 0, "kivReadPPM", what, &error));
    if (!pixels) {
        kiv::internal::sendText(KIV_FAILURE, kiv::internal::STREAM_ERROR, error.message);
        std::fclose(file);
        return nullptr;
    }
    if (std::fread(pixels, 1, size, file) != size) {
        std::free(pixels);
        return refuse(file, filename, "PPM pixel data ends early");
    }
    std::fclose(file);
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return pixels;
}
