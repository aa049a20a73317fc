// What every system's platform layer shares: the routines of platform.h that
// are written once over the system's own (a path's parts from its
// separators), or in standard C++ alone. The system's file defines the rest.
#include "platform.h"

#include <cerrno>
#include <filesystem>

namespace kiv::internal {

const char* kindName(FileKind kind) {
    switch (kind) {
    case FILE_MISSING: return "missing";
    case FILE_REGULAR: return "a regular file";
    case FILE_DIRECTORY: return "a directory";
    case FILE_LINK: return "a symbolic link";
    case FILE_FIFO: return "a FIFO";
    case FILE_CHARACTER_DEVICE: return "a character device";
    case FILE_BLOCK_DEVICE: return "a block device";
    case FILE_SOCKET: return "a socket";
    case FILE_OTHER: break;
    }
    return "a special file";
}

bool isAbsolutePath(const std::string& path) {
    return (!path.empty() && isPathSeparator(path[0])) || driveLength(path) > 0;
}

std::string directoryPart(const std::string& path) {
    for (size_t end = path.size(); end > 0; --end) {
        if (isPathSeparator(path[end - 1])) return path.substr(0, end);
    }
    return path.substr(0, driveLength(path));
}

std::string executableDirectory(const char* argv0) {
    std::string path;
    if (!executablePath(&path)) {
        if (!argv0) return std::string();
        path = argv0;
    }
    std::string directory = directoryPart(path);
    // Only a separator ends it: a drive alone ("C:" of "C:tarnowel.exe")
    // names that drive's current directory, not the executable's.
    if (directory.empty() || !isPathSeparator(directory.back())) return std::string();
    if (directory.size() > 1) directory.pop_back();
    return directory;
}

int copyFile(const std::string& existing, const std::string& name) {
    std::error_code error;
    std::filesystem::copy_file(std::filesystem::u8path(existing), std::filesystem::u8path(name), error);
    return error ? (error.value() != 0 ? error.value() : EIO) : 0;
}

}  // namespace kiv::internal
