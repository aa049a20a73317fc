// What the library and the programs built with it (kivtool, the application,
// the tests' process runner) ask of the operating system: files opened, read
// and mapped, memory advice, the processors the process may use, threads;
// and, for the programs alone, paths, UTF-8 and wide characters, what a path
// names, the renames that replace a file, processes and the signals that end
// one.
//
// The one place that knows an operating system. This header is the whole
// interface and includes no system's headers; platform.cpp holds what every
// system shares, and each system has one file of its own that defines the
// rest: platform_posix.cpp, platform_windows.cpp, and platform_standard.cpp,
// the standard C++ form for a system with no file of its own and the
// template of a new one. kiv/CMakeLists.txt picks the file for the target
// system.
//
// Paths are UTF-8 (Windows gets them as wide characters). None of this is on
// a hot path. Internal: nothing here is exported from a shared library, and
// kiv.h never includes it.
#ifndef KIV_PLATFORM_H
#define KIV_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kiv::internal {

// ===========================================================================
// What the library uses. These neither throw nor take a std::string.
// ===========================================================================

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

// An open file: a descriptor (POSIX) or a handle (Windows).
struct OpenFile {
    intptr_t handle;
    bool regular;   // a regular file, which can be mapped; else a pipe or a device
    uint64_t size;  // a regular file's size when it was opened
};

// Opens `path` for reading; false when it cannot be opened (a directory
// cannot).
bool openFile(const char* path, OpenFile* file);

// Up to `room` bytes into `into`: the count read, 0 at the end (also when
// the writing end of a pipe has closed), -1 on an error. An interrupted read
// is taken up again.
ptrdiff_t readFile(const OpenFile& file, char* into, size_t room);

// Whether the file now has another size than when it was opened (also when
// that can no longer be told).
bool fileSizeChanged(const OpenFile& file);

void closeFile(OpenFile* file);

// Whether `path` names a regular file (neither a directory nor a device nor
// a pipe).
bool isRegularFile(const char* path);

// `path` opened as a C stream in binary mode, `mode` "rb" or "wb" (bytes
// go in and out as they are, no line ends translated); null when it cannot
// be, with errno set.
std::FILE* openStream(const char* path, const char* mode);

// ---------------------------------------------------------------------------
// Mappings
// ---------------------------------------------------------------------------

// The first `length` bytes (not zero) of a regular file mapped read-only,
// their pages to be read from the start on; null where it cannot be mapped.
// On POSIX systems a mapping made here is guarded while it lives: should
// the file shrink under it, a read past the new end gets zero bytes instead
// of ending the process, and unmapFile says so.
const char* mapFile(const OpenFile& file, size_t length);

// Lets go of the pages of `length` bytes from `begin` (whole pages, inside a
// mapping from mapFile) ahead of unmapping; they are read from the file
// again should they be touched. No effect where the system has no way.
void dropPages(const char* begin, size_t length);

// Unmaps a mapping from mapFile. False when the file shrank under it and a
// read reached past the new end (the text then held zero bytes there).
bool unmapFile(const char* text, size_t length);

// Asks for huge pages on the whole 2 MiB stretches of a fresh block of
// `bytes` from `block`, before anything is written to it. No effect where
// the system has no such advice.
void adviseHugePages(void* block, size_t bytes, size_t hugePage);

// ---------------------------------------------------------------------------
// Processors and threads
// ---------------------------------------------------------------------------

// The processors this process may run on: its affinity (as taskset or a
// container's cpuset leave it), else all the machine has; at least 1.
unsigned int usableProcessors();

// At most this many helper threads at once.
constexpr unsigned int MOST_HELPERS = 255;

// Runs run(argument) on up to `helpers` new threads and on the calling
// thread, and returns when all have returned: the number of helpers that
// started (a thread that cannot be started is no failure: the others do its
// share). At most MOST_HELPERS helpers.
unsigned int runWithHelpers(unsigned int helpers, void (*run)(void* argument), void* argument);

// What a helper thread of runWithHelpers runs, for the systems' files.
struct HelperTask {
    void (*run)(void* argument);
    void* argument;
};

// ===========================================================================
// What only the programs use. The library never calls these: they take and
// give std::string, whose allocations may throw.
// ===========================================================================

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

// The separator that joins the parts of a path on this system.
char pathSeparator();

// Whether c separates the parts of a path here ('/', and '\\' on Windows).
bool isPathSeparator(char c);

// The length of the drive that begins `path` ("C:" on Windows), 0 where it
// has none or the system has no drives.
size_t driveLength(const std::string& path);

// Whether a path (a link's text among others) is named from the root or a
// drive rather than from the directory it is read in.
bool isAbsolutePath(const std::string& path);

// The directory part of a path, "" or ending in its separator: up to the
// last separator, else the drive alone.
std::string directoryPart(const std::string& path);

// The running executable's full path; false where the system cannot say.
bool executablePath(std::string* path);

// The directory that holds the running executable, without a trailing
// separator (the root keeps its own). Where the system cannot say, the
// directory part of argv0 (the program's name as started) is used; empty
// when that has none either.
std::string executableDirectory(const char* argv0);

// ---------------------------------------------------------------------------
// UTF-8 and wide characters
// ---------------------------------------------------------------------------

// Only Windows takes paths and command lines as wide characters (UTF-16).
// Bytes that are no valid UTF-8 become U+FFFD, and unpaired surrogates
// the same the other way: text for the system and back, never refused.
#if defined(_WIN32)
std::wstring wideText(const std::string& text);
std::string utf8Text(const wchar_t* text);
#endif

// ---------------------------------------------------------------------------
// What a path names, and changing it
// ---------------------------------------------------------------------------

enum FileKind {
    FILE_MISSING,
    FILE_REGULAR,
    FILE_DIRECTORY,
    FILE_LINK,
    FILE_FIFO,
    FILE_CHARACTER_DEVICE,
    FILE_BLOCK_DEVICE,
    FILE_SOCKET,
    FILE_OTHER
};

// What a path names: its kind, its identity (device and inode), its
// permission bits and owner. `error` is the errno of a failed look-up (0 when
// found, ENOENT among others when missing).
struct FileFacts {
    FileKind kind;
    unsigned long long device, inode;
    unsigned int permissions;  // the mode's low twelve bits
    unsigned int owner, group;
    bool ours;  // owned by the user the process runs as
    int error;
};

// With `followLinks` the facts of what a link leads to, else of the link.
FileFacts fileFacts(const std::string& path, bool followLinks);

// Both found and the same file (device and inode).
bool sameFile(const FileFacts& a, const FileFacts& b);

// "a directory", "a FIFO", ...: the kind as a message names it.
const char* kindName(FileKind kind);

// The text of a symbolic link.
bool readLink(const std::string& path, std::string* target);

// The names in a directory ("" for the current one, else ending in a
// separator), without "." and ".."; none when it cannot be read.
std::vector<std::string> namesIn(const std::string& directory);

// Makes a directory; on failure returns the errno.
int makeDirectory(const std::string& path);

// mkdtemp: replaces the XXXXXX at the end of `pattern`; on failure returns
// the errno.
int makeScratchDirectory(std::string* pattern);

// Removes a file or a directory with everything in it; a symbolic link
// inside is removed, not followed. Failures are ignored.
void removeTree(const std::string& path);

// Gives `path` the permission bits (and, where allowed, the owner) of the
// file `old` was; failures are ignored.
void keepPermissions(const FileFacts& old, const std::string& path);

// Replaces `to` with `from` in one step; on failure returns the errno.
int replaceFile(const std::string& from, const std::string& to);

// A second name for a file; on failure returns the errno.
int linkFile(const std::string& existing, const std::string& name);

// A copy of a file's bytes under a new name; on failure returns the errno.
int copyFile(const std::string& existing, const std::string& name);

void removeFile(const std::string& path);

// ---------------------------------------------------------------------------
// Processes
// ---------------------------------------------------------------------------

// The command line's words as UTF-8 (Windows hands main the words in the
// code page of the moment).
std::vector<std::string> commandLineWords(int argc, char** argv);

// Standard output and error as bytes: where the C library would turn "\n"
// into "\r\n" on the way out (Windows), both are switched to binary mode, so
// that a program prints the same bytes everywhere.
void binaryStandardStreams();

// The process's id, and whether the process of an id no longer exists.
long processId();
bool processIsGone(long id);

// ---------------------------------------------------------------------------
// Signals that end the process
// ---------------------------------------------------------------------------

// Between these two calls TERM, INT and HUP (on Windows Ctrl+C, Ctrl+Break
// and a closed console) wait: what runs between them is not cut in two by
// those signals. Not nested.
void holdSignals();
void releaseSignals();

// From now on TERM, INT or HUP first removes these files, then these
// directories (in the order given), then end the process as the signal
// would have. Signals the process was started ignoring stay ignored. Called
// with the signals held, so that none finds the list half made.
// forgetOnSignal() hands the signals back to what they did before.
void removeOnSignal(const std::vector<std::string>& files, const std::vector<std::string>& directories);
void forgetOnSignal();

}  // namespace kiv::internal

#endif
