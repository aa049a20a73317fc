// Writing a model over existing files without ever leaving them half-written.
//
// The library writes the OBJ file at the path it is given and the MTL library
// under its own name in that file's directory. So the tool has it write into
// a scratch directory beside the output, NEW, where both land side by side,
// and only when the library reports both written whole renames them over
// the old ones: the library first, the model last. An old library
// is kept as a hard link in OLD until the model is in place, so that a
// failing last rename can put it back. The scratch directory goes in every
// case.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "kivtool.h"

namespace {

struct Scratch {
    std::string directory;  // the output's directory as the library takes it: "" or ending in '/'
    std::string root;       // DIRECTORY.kivtool-XXXXXX/
    std::string fresh;      // ROOT new/: where the library writes
    std::string kept;       // ROOT old/: the old library while it is replaced
};

std::string failure(const std::string& path, const char* reason) {
    return "kivtool: can't write \"" + path + "\": " + reason;
}

bool isDirectory(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// A library name the writer will accept: relative, with no ".." part. Only
// for such a name are its directories made inside the scratch directory.
bool staysInside(const char* name) {
    if (name[0] == '/') return false;
    for (const std::filesystem::path& part : std::filesystem::path(name)) {
        if (part == "..") return false;
    }
    return true;
}

// The library's messages name the scratch files; say the real names instead.
std::string realNames(std::string message, const Scratch& scratch) {
    for (size_t at = message.find(scratch.fresh); at != std::string::npos;
         at = message.find(scratch.fresh, at + scratch.directory.size())) {
        message.replace(at, scratch.fresh.size(), scratch.directory);
    }
    return message;
}

void removeScratch(const Scratch& scratch) {
    std::error_code ignored;
    std::filesystem::remove_all(scratch.root, ignored);
}

bool writeIntoScratch(const KivModel* model, const std::string& name, unsigned int mode, const Scratch& scratch,
                      std::string* message) {
    std::error_code ignored;
    std::filesystem::create_directory(scratch.fresh, ignored);
    std::filesystem::create_directory(scratch.kept, ignored);
    const char* library = model->libraryname;
    if (library && staysInside(library)) {
        std::filesystem::create_directories(std::filesystem::path(scratch.fresh + library).parent_path(), ignored);
    }
    KivError error{};
    bool written;
    {
        StdoutTo notices(STDERR_FILENO);
        written = kivWriteOBJChecked(model, (scratch.fresh + name).c_str(), mode, &error);
    }
    if (!written) {
        *message = realNames(messageLine(error), scratch);
        return false;
    }
    return true;
}

}  // namespace

bool writeModelReplacing(const KivModel* model, const std::string& path, unsigned int mode, std::string* message) {
    Scratch scratch;
    char* directory = kivDirectoryOf(path.c_str());
    scratch.directory = directory;
    std::free(directory);
    std::string name = path.substr(scratch.directory.size());
    if (name.empty() || isDirectory(path)) {
        *message = failure(path, name.empty() ? "no file name" : std::strerror(EISDIR));
        return false;
    }

    std::string pattern = scratch.directory + ".kivtool-XXXXXX";
    if (!mkdtemp(&pattern[0])) {
        *message = failure(path, std::strerror(errno));
        return false;
    }
    scratch.root = pattern + "/";
    scratch.fresh = scratch.root + "new/";
    scratch.kept = scratch.root + "old/";
    // Every failure from here on leaves the old files and takes the scratch
    // directory away.
    const auto abandon = [&](const std::string& failed, const char* reason) {
        *message = failure(failed, reason);
        removeScratch(scratch);
        return false;
    };

    if (!writeIntoScratch(model, name, mode, scratch, message)) {
        removeScratch(scratch);
        return false;
    }
    const char* library = model->libraryname;
    bool withLibrary = library && staysInside(library) && exists(scratch.fresh + library);
    std::string libraryPath = withLibrary ? scratch.directory + library : std::string();
    bool hadLibrary = false;
    if (withLibrary) {
        if (isDirectory(libraryPath)) return abandon(libraryPath, std::strerror(EISDIR));
        hadLibrary = link(libraryPath.c_str(), (scratch.kept + "library").c_str()) == 0;
        if (!hadLibrary && errno != ENOENT) return abandon(libraryPath, std::strerror(errno));
        if (std::rename((scratch.fresh + library).c_str(), libraryPath.c_str()) != 0)
            return abandon(libraryPath, std::strerror(errno));
    }
    if (std::rename((scratch.fresh + name).c_str(), path.c_str()) != 0) {
        const char* reason = std::strerror(errno);
        if (hadLibrary) {
            std::rename((scratch.kept + "library").c_str(), libraryPath.c_str());
        } else if (withLibrary) {
            unlink(libraryPath.c_str());
        }
        return abandon(path, reason);
    }
    removeScratch(scratch);
    return true;
}
