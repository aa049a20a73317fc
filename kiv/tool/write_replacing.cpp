// Writing a model over existing files without ever leaving them half-written.
//
// The library writes the OBJ file at the path it is given and the MTL library
// under the model's library name in that file's directory. The tool names
// the library after the output (out.obj, out.mtl) and has the library write
// both into a scratch directory beside the output, NEW, and only when the
// library reports both written whole renames them over the old ones: the
// library first, the model last. An old library is kept as a hard link (a
// copy where the file system has none) in OLD until the model is in place,
// so that a failing last rename can put it back. TERM, INT and HUP wait while the files are renamed; arriving at any
// other time they remove the scratch directory and end the process. The
// scratch directory goes in every case; its name holds the process id, so
// that a later write into the same directory can remove the scratch of a
// process that died (kill -9, a crash).
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "../platform.h"
#include "kivtool.h"

// Files, renames, processes and signals: the library's platform layer.
using namespace kiv::internal;

namespace {

struct Scratch {
    std::string directory;  // the output's directory as the library takes it: "" or ending in '/'
    std::string root;       // DIRECTORY.kivtool-PID-XXXXXX/
    std::string fresh;      // ROOT new/: where the library writes
    std::string kept;       // ROOT old/: the old library while it is replaced
};

const char* const scratchPrefix = ".kivtool-";

std::string failure(const std::string& path, const char* reason) {
    return "kivtool: can't write \"" + path + "\": " + reason;
}

// The directory the library takes a path's library from.
std::string libraryDirectoryOf(const std::string& path) {
    char* directory = kivDirectoryOf(path.c_str());
    std::string text = directory;
    std::free(directory);
    return text;
}

// The file a path leads to through any symbolic links, or the path itself.
// False for a loop of links.
bool followLinks(std::string path, std::string* target) {
    for (int hops = 0; hops < 40; ++hops) {
        if (fileFacts(path, false).kind != FILE_LINK) {
            *target = path;
            return true;
        }
        std::string text;
        if (!readLink(path, &text)) break;
        path = isAbsolutePath(text) ? text : directoryPart(path) + text;
    }
    return false;
}

// The library's name for an OBJ file's name: its last extension replaced
// by .mtl (out.obj, out.mtl). The reader takes a library name up to a
// blank, so blanks become underscores.
std::string libraryNameFor(const std::string& name) {
    size_t dot = name.rfind('.');
    std::string library = (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + ".mtl";
    if (library == name) library = name + ".mtl";
    for (char& c : library) {
        if (c == ' ' || c == '\t') c = '_';
    }
    return library;
}

// DIGITS-XXXXXX after the prefix: the pid of the convert that made it.
long scratchOwner(const std::string& name) {
    size_t prefix = std::strlen(scratchPrefix);
    if (name.compare(0, prefix, scratchPrefix) != 0) return 0;
    size_t dash = name.find('-', prefix);
    if (dash == std::string::npos || dash == prefix || dash - prefix > 18 || name.size() != dash + 7) return 0;
    long pid = 0;
    for (size_t i = prefix; i < dash; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    for (size_t i = dash + 1; i < name.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return 0;
    }
    return pid;
}

// Scratch directories of converts into this directory that died: only
// directories of the tool's own pattern, owned by this user, whose process
// is gone.
void removeDeadScratch(const std::string& directory) {
    for (const std::string& name : namesIn(directory)) {
        long pid = scratchOwner(name);
        if (pid <= 0 || pid == processId() || !processIsGone(pid)) continue;
        FileFacts facts = fileFacts(directory + name, false);
        if (facts.kind != FILE_DIRECTORY || !facts.ours) continue;
        removeTree(directory + name);
    }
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
    removeTree(scratch.root);
    forgetOnSignal();
}

// Makes the scratch directory and its two parts, with what a signal must
// remove set up before any of it exists.
int makeScratch(Scratch& scratch, const std::string& name, const std::string& library) {
    std::string pattern = scratch.directory + scratchPrefix + std::to_string(processId()) + "-XXXXXX";
    holdSignals();
    int error = makeScratchDirectory(&pattern);
    if (error == 0) {
        scratch.root = pattern + "/";
        scratch.fresh = scratch.root + "new/";
        scratch.kept = scratch.root + "old/";
        std::vector<std::string> files{scratch.fresh + name, scratch.kept + "library"};
        if (!library.empty()) files.push_back(scratch.fresh + library);
        removeOnSignal(files, {scratch.fresh, scratch.kept, scratch.root});
    }
    releaseSignals();
    if (error != 0) return error;
    error = makeDirectory(scratch.fresh);
    return error != 0 ? error : makeDirectory(scratch.kept);
}

// A failure's message is placed in `path`, the output as the caller named it.
bool writeIntoScratch(const KivModel* model, const std::string& path, const std::string& name, unsigned int mode,
                      const Scratch& scratch, std::string* message) {
    KivError error{};
    if (!kivWriteOBJChecked(model, (scratch.fresh + name).c_str(), mode, &error)) {
        *message = path + ": " + realNames(messageLine(error), scratch);
        return false;
    }
    return true;
}

// What stands at a path the write would replace: nothing, or a regular
// file. Anything else is refused before a byte is written.
bool replaceable(const std::string& path, const FileFacts& facts, std::string* message) {
    if (facts.kind == FILE_MISSING || facts.kind == FILE_REGULAR) return true;
    *message = failure(path, (std::string("it is ") + kindName(facts.kind) + ", not a regular file").c_str());
    return false;
}

}  // namespace

bool writeModelReplacing(KivModel* model, const std::string& path, const std::string& input, unsigned int mode,
                         std::string* message) {
    std::string target;
    if (!followLinks(path, &target)) {
        *message = failure(path, std::strerror(ELOOP));
        return false;
    }
    Scratch scratch;
    scratch.directory = directoryPart(target);
    std::string name = target.substr(scratch.directory.size());
    if (name.empty()) {
        *message = failure(path, "no file name");
        return false;
    }
    FileFacts old = fileFacts(target, false);
    if (!replaceable(path, old, message)) return false;

    // The files read: the model, and the library it named.
    FileFacts inputModel = fileFacts(input, true);
    FileFacts inputLibrary{};
    if (model->libraryname) inputLibrary = fileFacts(libraryDirectoryOf(input) + model->libraryname, true);
    if (sameFile(old, inputLibrary)) {
        *message = failure(path, ("it is the material library \"" + input + "\" reads").c_str());
        return false;
    }

    // The library goes beside the output under the output's name. Should
    // that be the library the model was read with, it already holds every
    // material the model has: it is kept as it is, and the model names it.
    std::string library;
    std::string libraryPath;
    FileFacts oldLibrary{};
    bool keepLibrary = false;
    if (model->libraryname && (mode & KIV_MATERIAL) && model->materials) {
        library = libraryNameFor(name);
        libraryPath = scratch.directory + library;
        std::free(model->libraryname);
        model->libraryname = strdup(library.c_str());
        oldLibrary = fileFacts(libraryPath, false);
        keepLibrary = sameFile(fileFacts(libraryPath, true), inputLibrary);
        if (!keepLibrary && sameFile(fileFacts(libraryPath, true), inputModel)) {
            *message = failure(libraryPath, ("it is the model being read, \"" + input + "\"").c_str());
            return false;
        }
        if (!keepLibrary && !replaceable(libraryPath, oldLibrary, message)) return false;
    }

    removeDeadScratch(scratch.directory);
    int error = makeScratch(scratch, name, library);
    if (error != 0) {
        *message = failure(path, std::strerror(error));
        if (!scratch.root.empty()) removeScratch(scratch);
        return false;
    }
    // Every failure from here on leaves the old files and takes the scratch
    // directory away.
    const auto abandon = [&](const std::string& failed, int reason) {
        *message = failure(failed, std::strerror(reason));
        removeScratch(scratch);
        return false;
    };

    if (!writeIntoScratch(model, path, name, mode, scratch, message)) {
        removeScratch(scratch);
        return false;
    }
    bool withLibrary =
        !library.empty() && !keepLibrary && fileFacts(scratch.fresh + library, false).kind == FILE_REGULAR;
    if (old.kind == FILE_REGULAR) keepPermissions(old, scratch.fresh + name);
    if (withLibrary && oldLibrary.kind == FILE_REGULAR) keepPermissions(oldLibrary, scratch.fresh + library);

    // The renames run with the ending signals held: both files are replaced,
    // or neither.
    holdSignals();
    bool hadLibrary = false;
    if (withLibrary) {
        int linked = linkFile(libraryPath, scratch.kept + "library");
        // A file system without hard links (FAT) gets a copy instead.
        if (linked != 0 && linked != ENOENT) linked = copyFile(libraryPath, scratch.kept + "library");
        hadLibrary = linked == 0;
        if (!hadLibrary && linked != ENOENT) {
            releaseSignals();
            return abandon(libraryPath, linked);
        }
        int renamed = replaceFile(scratch.fresh + library, libraryPath);
        if (renamed != 0) {
            releaseSignals();
            return abandon(libraryPath, renamed);
        }
    }
    int renamed = replaceFile(scratch.fresh + name, target);
    if (renamed != 0) {
        if (hadLibrary) {
            replaceFile(scratch.kept + "library", libraryPath);
        } else if (withLibrary) {
            removeFile(libraryPath);
        }
        releaseSignals();
        return abandon(path, renamed);
    }
    releaseSignals();
    removeScratch(scratch);
    return true;
}
