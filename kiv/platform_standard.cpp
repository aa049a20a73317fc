// The platform layer in standard C++ alone: the form kiv/CMakeLists.txt
// builds for a system that has no file of its own, and the template of one
// that will.
//
// A new system: copy this file to platform_NAME.cpp, have kiv/CMakeLists.txt
// pick it for that system, and replace each routine below with the system's
// own form where it has one. Every routine of platform.h that platform.cpp
// does not hold is here, in the header's order, each with what it must do
// (platform.h has the whole contract). What is written here is always
// correct, only poorer: files are read, never mapped; one thread does all;
// no two files can be told to be the same; signals are left as they are.
// The native build compiles this file too (never links it), so that it keeps
// up with the header.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform.h"

namespace kiv::internal {

// ---------------------------------------------------------------------------
// Files and mappings
// ---------------------------------------------------------------------------

// Must refuse a directory; `regular` set only for a file that mapFile can
// map, `size` its size then. A C stream serves as the handle here.
bool openFile(const char* path, OpenFile* file) {
    std::FILE* stream = std::fopen(path, "rb");
    if (!stream) return false;
    file->handle = reinterpret_cast<intptr_t>(stream);
    file->regular = false;  // read, never mapped
    file->size = 0;
    return true;
}

// Must take up an interrupted read again, and count a closed pipe as the end.
ptrdiff_t readFile(const OpenFile& file, char* into, size_t room) {
    std::FILE* stream = reinterpret_cast<std::FILE*>(file.handle);
    const size_t got = std::fread(into, 1, room, stream);
    return got == 0 && std::ferror(stream) ? -1 : static_cast<ptrdiff_t>(got);
}

// Only regular files are asked, and none is regular here.
bool fileSizeChanged(const OpenFile& file) {
    (void)file;
    return false;
}

void closeFile(OpenFile* file) {
    std::fclose(reinterpret_cast<std::FILE*>(file->handle));
    file->handle = -1;
}

// Without a way to tell, any file that opens counts.
bool isRegularFile(const char* path) {
    std::FILE* stream = std::fopen(path, "rb");
    if (stream) std::fclose(stream);
    return stream != nullptr;
}

// Must take `path` as UTF-8 and translate no line ends.
std::FILE* openStream(const char* path, const char* mode) { return std::fopen(path, mode); }

// A system that maps must also keep a read past the end of a file that
// shrinks from ending the process (as platform_posix.cpp guards SIGBUS), or
// refuse to shrink a mapped file (as Windows does).
const char* mapFile(const OpenFile& file, size_t length) {
    (void)file;
    (void)length;
    return nullptr;
}

// Advice only: doing nothing is always right.
void dropPages(const char* begin, size_t length) {
    (void)begin;
    (void)length;
}

bool unmapFile(const char* text, size_t length) {
    (void)text;
    (void)length;
    return true;
}

void adviseHugePages(void* block, size_t bytes, size_t hugePage) {
    (void)block;
    (void)bytes;
    (void)hugePage;
}

// ---------------------------------------------------------------------------
// Processors and threads
// ---------------------------------------------------------------------------

// Must count only the processors the process may run on, at least 1.
unsigned int usableProcessors() {
    const unsigned int hardware = std::thread::hardware_concurrency();
    return hardware ? hardware : 1;
}

// Must report a thread that cannot start, never throw (std::thread would):
// without a thread interface that reports failure, the caller does all.
unsigned int runWithHelpers(unsigned int helpers, void (*run)(void* argument), void* argument) {
    (void)helpers;
    run(argument);
    return 0;
}

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

char pathSeparator() { return '/'; }

bool isPathSeparator(char c) { return c == '/'; }

// A system with drives gives the length of the one a path begins with.
size_t driveLength(const std::string&) { return 0; }

// The system's own answer, which argv[0] can only guess.
bool executablePath(std::string* path) {
    (void)path;
    return false;
}

// ---------------------------------------------------------------------------
// What a path names, and changing it
// ---------------------------------------------------------------------------

namespace fs = std::filesystem;

namespace {

// The errno of a failed call, EIO where the library gave none.
int errnoOf(const std::error_code& error) { return error ? (error.value() != 0 ? error.value() : EIO) : 0; }

}  // namespace

// Must fill the identity (device and inode) that sameFile compares; the
// standard library has none, so it stays 0.
FileFacts fileFacts(const std::string& path, bool followLinks) {
    FileFacts facts{};
    std::error_code error;
    const fs::file_status status =
        followLinks ? fs::status(fs::u8path(path), error) : fs::symlink_status(fs::u8path(path), error);
    switch (status.type()) {
    case fs::file_type::regular: facts.kind = FILE_REGULAR; break;
    case fs::file_type::directory: facts.kind = FILE_DIRECTORY; break;
    case fs::file_type::symlink: facts.kind = FILE_LINK; break;
    case fs::file_type::fifo: facts.kind = FILE_FIFO; break;
    case fs::file_type::character: facts.kind = FILE_CHARACTER_DEVICE; break;
    case fs::file_type::block: facts.kind = FILE_BLOCK_DEVICE; break;
    case fs::file_type::socket: facts.kind = FILE_SOCKET; break;
    case fs::file_type::not_found:
    case fs::file_type::none:
        facts.kind = FILE_MISSING;
        facts.error = error ? errnoOf(error) : ENOENT;
        return facts;
    default: facts.kind = FILE_OTHER; break;
    }
    facts.permissions = static_cast<unsigned int>(status.permissions()) & 07777;
    facts.ours = true;
    return facts;
}

// Without an identity no two files are known to be the same.
bool sameFile(const FileFacts& a, const FileFacts& b) {
    (void)a;
    (void)b;
    return false;
}

bool readLink(const std::string& path, std::string* target) {
    std::error_code error;
    const fs::path text = fs::read_symlink(fs::u8path(path), error);
    if (error) return false;
    *target = text.u8string();
    return true;
}

std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator listing(directory.empty() ? fs::path(".") : fs::u8path(directory), error);
    for (; !error && listing != fs::directory_iterator(); listing.increment(error))
        names.push_back(listing->path().filename().u8string());
    return names;
}

// Must make it for the user alone (0700) where the system has permissions.
int makeDirectory(const std::string& path) {
    std::error_code error;
    if (fs::create_directory(fs::u8path(path), error)) return 0;
    return error ? errnoOf(error) : EEXIST;
}

// Must choose a name no other process is choosing at the same moment; the
// time of day is all that standard C++ offers to tell two apart.
int makeScratchDirectory(std::string* pattern) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const size_t at = pattern->size() - 6;
    unsigned long long seed =
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (size_t i = 0; i < 6; ++i) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            (*pattern)[at + i] = letters[(seed >> 33) % 62];
        }
        const int error = makeDirectory(*pattern);
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

// remove_all removes a link inside, never what it leads to.
void removeTree(const std::string& path) {
    std::error_code error;
    fs::remove_all(fs::u8path(path), error);
}

void keepPermissions(const FileFacts& old, const std::string& path) {
    std::error_code error;
    fs::permissions(fs::u8path(path), static_cast<fs::perms>(old.permissions), error);
}

// Must replace an existing `to` in one step.
int replaceFile(const std::string& from, const std::string& to) {
    std::error_code error;
    fs::rename(fs::u8path(from), fs::u8path(to), error);
    return errnoOf(error);
}

int linkFile(const std::string& existing, const std::string& name) {
    std::error_code error;
    fs::create_hard_link(fs::u8path(existing), fs::u8path(name), error);
    return errnoOf(error);
}

void removeFile(const std::string& path) {
    std::error_code error;
    fs::remove(fs::u8path(path), error);
}

// ---------------------------------------------------------------------------
// Processes
// ---------------------------------------------------------------------------

// Must give the words as UTF-8 where main gets them in another encoding.
std::vector<std::string> commandLineWords(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

// Must keep the C library from adding "\r" before each "\n".
void binaryStandardStreams() {}

// Must give an id that no other living process has: the scratch
// directories of a convert are named after it. Without one, 0, which
// processIsGone never takes for gone, so no scratch is taken for another's.
long processId() { return 0; }

bool processIsGone(long id) {
    (void)id;
    return false;
}

// ---------------------------------------------------------------------------
// Signals that end the process
// ---------------------------------------------------------------------------

// Must hold the signals that end a process, and on them remove the files
// and directories given, in a handler that calls only what a signal handler
// may. Standard C++ offers no way to hold a signal, so none is taken here:
// an interrupted convert leaves its scratch directory.
void holdSignals() {}

void releaseSignals() {}

void removeOnSignal(const std::vector<std::string>& files, const std::vector<std::string>& directories) {
    (void)files;
    (void)directories;
}

void forgetOnSignal() {}

}  // namespace kiv::internal
