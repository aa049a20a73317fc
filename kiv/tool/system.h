// What kivtool asks of the operating system beyond the standard library:
// what a path names, processes, permissions, replacing renames, and the
// signals that end a convert. Every system header the tool needs is
// included in system.cpp alone.
#ifndef KIVTOOL_SYSTEM_H
#define KIVTOOL_SYSTEM_H

#include <string>
#include <vector>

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

// Whether a link's text names its target from the root (or a drive) rather
// than from the link's directory.
bool isAbsolutePath(const std::string& path);

// The directory part of a path, "" or ending in its separator: up to the
// last '/' (on Windows also '\\', or a drive's "C:").
std::string directoryPart(const std::string& path);

// The names in a directory ("" for the current one), without "." and "..";
// none when it cannot be read.
std::vector<std::string> namesIn(const std::string& directory);

// Makes a directory; on failure returns the errno.
int makeDirectory(const std::string& path);

// Removes a file or a directory with everything in it; a symbolic link
// inside is removed, not followed. Failures are ignored.
void removeTree(const std::string& path);

// The command line's words as UTF-8 (Windows hands main the words in the
// code page of the moment).
std::vector<std::string> commandLineWords(int argc, char** argv);

// Standard output and error as bytes: on Windows, no "\r" added before each
// "\n", so the tool prints the same bytes everywhere.
void binaryStandardStreams();

// The process's id, and whether the process of an id no longer exists.
long processId();
bool processIsGone(long id);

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

// mkdtemp: replaces the XXXXXX at the end of `pattern`; on failure returns
// the errno.
int makeScratchDirectory(std::string* pattern);

// Between these two calls TERM, INT and HUP wait: what runs between them is
// not cut in two by those signals. Not nested.
void holdSignals();
void releaseSignals();

// From now on TERM, INT or HUP first removes these files, then these
// directories (in the order given), then end the process as the signal
// would have. Signals the process was started ignoring stay ignored. Called
// with the signals held, so that none finds the list half made.
// forgetOnSignal() hands the signals back to what they did before.
void removeOnSignal(const std::vector<std::string>& files, const std::vector<std::string>& directories);
void forgetOnSignal();

#endif
