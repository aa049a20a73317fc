#include "kiv/file_buffer.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool loadFile(const char* path, FileBuffer* buffer)
{
    buffer->text = nullptr;
    buffer->length = 0;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status;
    // A regular file is read into a block of its size; anything else (a pipe)
    // into a block that doubles as it fills.
    size_t capacity = 1 << 16;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        capacity = static_cast<size_t>(status.st_size) + 1;
    char* text = static_cast<char*>(std::malloc(capacity));
    size_t length = 0;
    for (;;) {
        if (length == capacity) {
            capacity *= 2;
            char* grown = static_cast<char*>(std::realloc(text, capacity));
            if (!grown) break;
            text = grown;
        }
        ssize_t got = read(fd, text + length, capacity - length);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            std::free(text);
            close(fd);
            return false;
        }
        if (got == 0) break;
        length += static_cast<size_t>(got);
    }
    close(fd);
    buffer->text = text;
    buffer->length = length;
    return true;
}

void releaseFile(FileBuffer* buffer)
{
    std::free(buffer->text);
    buffer->text = nullptr;
    buffer->length = 0;
}
