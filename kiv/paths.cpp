// Directory parts of paths. Only '/' separates directories; a backslash is
// an ordinary character.
#include "paths.h"

#include <cstring>

#include "allocate.h"
#include "check.h"
#include "error.h"
#include "kiv/kiv.h"

namespace {

// Counts up to and including the last '/': "a/b.obj" gives 2, "b.obj" gives 0, and a path ending
// in '/' counts whole.
size_t directoryLength(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? static_cast<size_t>(slash - path) + 1 : 0;
}

}  // namespace

char* kivDirectoryOf(const char* path) {
    KIV_REQUIRE(path);
    KivError error;
    char* directory =
        kiv::internal::copyText(path, directoryLength(path), "kivDirectoryOf", "a directory name", &error);
    // The signature has no way to report an error, so a failed copy goes to exitWith.
    if (!directory) kiv::internal::exitWith(error);
    return directory;
}

namespace kiv::internal {

char* pathBeside(const char* file, const char* name, const char* function, KivError* error) {
    size_t directory = directoryLength(file);
    size_t length = std::strlen(name);
    // The extra byte holds the terminating zero: "a/b.obj" with "c.mtl" takes 2 + 5 + 1 = 8.
    char* path = static_cast<char*>(allocateArray(directory + length + 1, 1, 0, function, "a library's path", error));
    if (!path) return nullptr;
    std::memcpy(path, file, directory);
    // The directory bytes carry no terminator; length + 1 brings the name's own.
    std::memcpy(path + directory, name, length + 1);
    return path;
}

}  // namespace kiv::internal
