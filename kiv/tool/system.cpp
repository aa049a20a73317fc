// kivtool's calls into the operating system: POSIX, and Windows.
#include "system.h"

#ifdef _WIN32
// windows.h before the headers that build on it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#else
#include <dirent.h>
#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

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

int copyFile(const std::string& existing, const std::string& name) {
    std::error_code error;
    std::filesystem::copy_file(std::filesystem::u8path(existing), std::filesystem::u8path(name), error);
    return error ? (error.value() != 0 ? error.value() : EIO) : 0;
}

#ifndef _WIN32

FileFacts fileFacts(const std::string& path, bool followLinks) {
    FileFacts facts{};
    struct stat status;
    int result = followLinks ? stat(path.c_str(), &status) : lstat(path.c_str(), &status);
    if (result != 0) {
        facts.kind = FILE_MISSING;
        facts.error = errno;
        return facts;
    }
    mode_t type = status.st_mode & S_IFMT;
    facts.kind = type == S_IFREG    ? FILE_REGULAR
                 : type == S_IFDIR  ? FILE_DIRECTORY
                 : type == S_IFLNK  ? FILE_LINK
                 : type == S_IFIFO  ? FILE_FIFO
                 : type == S_IFCHR  ? FILE_CHARACTER_DEVICE
                 : type == S_IFBLK  ? FILE_BLOCK_DEVICE
                 : type == S_IFSOCK ? FILE_SOCKET
                                    : FILE_OTHER;
    facts.device = status.st_dev;
    facts.inode = status.st_ino;
    facts.permissions = status.st_mode & 07777;
    facts.owner = status.st_uid;
    facts.group = status.st_gid;
    facts.ours = status.st_uid == geteuid();
    return facts;
}

bool sameFile(const FileFacts& a, const FileFacts& b) {
    return a.kind != FILE_MISSING && b.kind != FILE_MISSING && a.device == b.device && a.inode == b.inode;
}

bool readLink(const std::string& path, std::string* target) {
    std::string text(4096, '\0');
    ssize_t length = readlink(path.c_str(), &text[0], text.size());
    if (length < 0 || static_cast<size_t>(length) >= text.size()) return false;
    text.resize(static_cast<size_t>(length));
    *target = text;
    return true;
}

long processId() { return static_cast<long>(getpid()); }

// kill with signal 0 only asks: ESRCH is "no such process"; EPERM means
// one exists that we may not signal.
bool processIsGone(long id) { return id > 0 && kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH; }

void keepPermissions(const FileFacts& old, const std::string& path) {
    // The owner first: a change of owner clears the set-user-ID bits that
    // chmod then puts back.
    if (chown(path.c_str(), old.owner, old.group) != 0) {
    }
    chmod(path.c_str(), old.permissions);
}

int replaceFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int linkFile(const std::string& existing, const std::string& name) {
    return link(existing.c_str(), name.c_str()) == 0 ? 0 : errno;
}

void removeFile(const std::string& path) { unlink(path.c_str()); }

bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string directoryPart(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
    if (!listing) return names;
    while (const dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(listing);
    return names;
}

int makeDirectory(const std::string& path) { return mkdir(path.c_str(), 0700) == 0 ? 0 : errno; }

void removeTree(const std::string& path) {
    FileFacts facts = fileFacts(path, false);
    if (facts.kind == FILE_DIRECTORY) {
        std::string inside = path.back() == '/' ? path : path + "/";
        for (const std::string& name : namesIn(inside)) removeTree(inside + name);
        rmdir(path.c_str());
    } else if (facts.kind != FILE_MISSING) {
        unlink(path.c_str());
    }
}

std::vector<std::string> commandLineWords(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void binaryStandardStreams() {}

int makeScratchDirectory(std::string* pattern) { return mkdtemp(&(*pattern)[0]) ? 0 : errno; }

namespace {

const int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};

sigset_t endingSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : endingSignals) sigaddset(&set, signal);
    return set;
}

// What the handler removes, set up before it is installed and never
// changed while it is: plain C strings, so that the handler itself only
// calls unlink, rmdir, sigaction and raise.
constexpr int MOST_PATHS = 8;
const char* removedFiles[MOST_PATHS];
const char* removedDirectories[MOST_PATHS];
int removedFileCount = 0;
int removedDirectoryCount = 0;
struct sigaction previous[3];
bool installed[3];

void removeAndEnd(int signal) {
    int saved = errno;
    for (int i = 0; i < removedFileCount; ++i) unlink(removedFiles[i]);
    for (int i = 0; i < removedDirectoryCount; ++i) rmdir(removedDirectories[i]);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    errno = saved;
    // Blocked while the handler runs, it is delivered as the handler
    // returns, and its default ends the process.
    raise(signal);
}

const char* kept(const std::string& text) { return strdup(text.c_str()); }

}  // namespace

// The mask before the hold, put back as it was: a signal that the process
// was started with blocked stays blocked.
namespace {
sigset_t maskBeforeHold;
}

void holdSignals() {
    sigset_t set = endingSet();
    pthread_sigmask(SIG_BLOCK, &set, &maskBeforeHold);
}

void releaseSignals() { pthread_sigmask(SIG_SETMASK, &maskBeforeHold, nullptr); }

void removeOnSignal(const std::vector<std::string>& files, const std::vector<std::string>& directories) {
    removedFileCount = 0;
    removedDirectoryCount = 0;
    for (const std::string& file : files) {
        if (removedFileCount < MOST_PATHS) removedFiles[removedFileCount++] = kept(file);
    }
    for (const std::string& directory : directories) {
        if (removedDirectoryCount < MOST_PATHS) removedDirectories[removedDirectoryCount++] = kept(directory);
    }
    for (int i = 0; i < 3; ++i) {
        if (installed[i]) continue;
        struct sigaction action {};
        action.sa_handler = removeAndEnd;
        action.sa_mask = endingSet();
        sigaction(endingSignals[i], nullptr, &previous[i]);
        if (previous[i].sa_handler == SIG_IGN) continue;
        installed[i] = sigaction(endingSignals[i], &action, nullptr) == 0;
    }
}

void forgetOnSignal() {
    holdSignals();
    for (int i = 0; i < 3; ++i) {
        if (installed[i]) sigaction(endingSignals[i], &previous[i], nullptr);
        installed[i] = false;
    }
    removedFileCount = 0;
    removedDirectoryCount = 0;
    releaseSignals();
}

#else

// ---------------------------------------------------------------------------
// Windows: wide-character calls on paths converted from UTF-8
// ---------------------------------------------------------------------------

namespace {

std::wstring wide(const std::string& text) {
    if (text.empty()) return std::wstring();
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0], length);
    return result;
}

std::string narrow(const wchar_t* text) {
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return std::string();
    std::string result(static_cast<size_t>(length - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &result[0], length, nullptr, nullptr);
    return result;
}

// The errno that says the same as a Windows error, for the messages.
int errnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_DIRECTORY: return ENOTDIR;
    default: return EIO;
    }
}

}  // namespace

// Links are not told apart: a path is what it leads to, and the rename that
// replaces a file replaces a link itself.
FileFacts fileFacts(const std::string& path, bool) {
    FileFacts facts{};
    std::wstring name = wide(path);
    HANDLE file =
        CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        facts.kind = FILE_MISSING;
        facts.error = errnoOf(GetLastError());
        return facts;
    }
    DWORD type = GetFileType(file);
    BY_HANDLE_FILE_INFORMATION information{};
    if (type == FILE_TYPE_CHAR) {
        facts.kind = FILE_CHARACTER_DEVICE;
    } else if (type == FILE_TYPE_PIPE) {
        facts.kind = FILE_FIFO;
    } else if (GetFileInformationByHandle(file, &information)) {
        facts.kind = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FILE_DIRECTORY : FILE_REGULAR;
        facts.device = information.dwVolumeSerialNumber;
        facts.inode = (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
        facts.permissions = (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    } else {
        facts.kind = FILE_OTHER;
    }
    facts.ours = true;
    CloseHandle(file);
    return facts;
}

bool sameFile(const FileFacts& a, const FileFacts& b) {
    return a.kind != FILE_MISSING && b.kind != FILE_MISSING && a.kind != FILE_CHARACTER_DEVICE && a.kind != FILE_FIFO &&
           a.device == b.device && a.inode == b.inode;
}

bool readLink(const std::string&, std::string*) { return false; }

bool isAbsolutePath(const std::string& path) {
    return (!path.empty() && (path[0] == '/' || path[0] == '\\')) || (path.size() >= 2 && path[1] == ':');
}

std::string directoryPart(const std::string& path) {
    size_t end = path.find_last_of("/\\");
    if (end != std::string::npos) return path.substr(0, end + 1);
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
    return std::string();
}

std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    std::string pattern = directory.empty() ? std::string("*") : directory + "*";
    WIN32_FIND_DATAW found;
    HANDLE listing = FindFirstFileW(wide(pattern).c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = narrow(found.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
    return names;
}

long processId() { return static_cast<long>(GetCurrentProcessId()); }

bool processIsGone(long id) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
    if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
    DWORD status = 0;
    bool gone = GetExitCodeProcess(process, &status) && status != STILL_ACTIVE;
    CloseHandle(process);
    return gone;
}

// Windows files carry no permission bits beyond read-only, and a new file
// takes the folder's access rights: only the read-only mark is kept.
void keepPermissions(const FileFacts& old, const std::string& path) {
    if (old.permissions & 0200) return;
    std::wstring name = wide(path);
    DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(name.c_str(), attributes | FILE_ATTRIBUTE_READONLY);
}

// rename() there fails when the target exists; MoveFileExW replaces it.
int replaceFile(const std::string& from, const std::string& to) {
    return MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : errnoOf(GetLastError());
}

int linkFile(const std::string& existing, const std::string& name) {
    return CreateHardLinkW(wide(name).c_str(), wide(existing).c_str(), nullptr) ? 0 : errnoOf(GetLastError());
}

void removeFile(const std::string& path) { DeleteFileW(wide(path).c_str()); }

namespace {

std::string withoutEndSeparators(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

}  // namespace

// As POSIX says it: a directory under a file is "Not a directory", where
// Windows says the path is not found.
int makeDirectory(const std::string& path) {
    if (CreateDirectoryW(wide(path).c_str(), nullptr)) return 0;
    DWORD error = GetLastError();
    if (error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY) {
        std::string parent = withoutEndSeparators(directoryPart(withoutEndSeparators(path)));
        DWORD attributes = parent.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide(parent).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ENOTDIR;
    }
    return errnoOf(error);
}

void removeTree(const std::string& path) {
    std::wstring name = wide(path);
    DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        std::string inside = path.back() == '/' || path.back() == '\\' ? path : path + "/";
        for (const std::string& entry : namesIn(inside)) removeTree(inside + entry);
        RemoveDirectoryW(name.c_str());
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryW(name.c_str());
    } else {
        SetFileAttributesW(name.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
        DeleteFileW(name.c_str());
    }
}

int makeScratchDirectory(std::string* pattern) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    size_t at = pattern->size() - 6;
    unsigned long long seed = GetTickCount64() ^ (static_cast<unsigned long long>(GetCurrentProcessId()) << 32);
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (size_t i = 0; i < 6; ++i) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            (*pattern)[at + i] = letters[(seed >> 33) % 62];
        }
        int error = makeDirectory(*pattern);
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

std::vector<std::string> commandLineWords(int argc, char** argv) {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) result.push_back(narrow(words[i]));
    LocalFree(words);
    return result;
}

void binaryStandardStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

// Ctrl+C, Ctrl+Break and a closed console window run the console handler on
// a thread of its own. It waits for a replacing rename in progress (the
// lock below), removes the scratch files and hands on to the default,
// which ends the process.
namespace {

CRITICAL_SECTION signalLock;
INIT_ONCE lockMade = INIT_ONCE_STATIC_INIT;
std::vector<std::wstring> removedFiles, removedDirectories;
bool installed = false;

BOOL CALLBACK makeLock(PINIT_ONCE, PVOID, PVOID*) {
    InitializeCriticalSection(&signalLock);
    return TRUE;
}

CRITICAL_SECTION* lock() {
    InitOnceExecuteOnce(&lockMade, makeLock, nullptr, nullptr);
    return &signalLock;
}

BOOL WINAPI removeAndEnd(DWORD) {
    EnterCriticalSection(lock());
    for (const std::wstring& file : removedFiles) DeleteFileW(file.c_str());
    for (const std::wstring& directory : removedDirectories) RemoveDirectoryW(directory.c_str());
    LeaveCriticalSection(lock());
    return FALSE;
}

}  // namespace

void holdSignals() { EnterCriticalSection(lock()); }

void releaseSignals() { LeaveCriticalSection(lock()); }

void removeOnSignal(const std::vector<std::string>& files, const std::vector<std::string>& directories) {
    removedFiles.clear();
    removedDirectories.clear();
    for (const std::string& file : files) removedFiles.push_back(wide(file));
    for (const std::string& directory : directories) removedDirectories.push_back(wide(directory));
    if (!installed) installed = SetConsoleCtrlHandler(removeAndEnd, TRUE) != 0;
}

void forgetOnSignal() {
    holdSignals();
    if (installed) SetConsoleCtrlHandler(removeAndEnd, FALSE);
    installed = false;
    removedFiles.clear();
    removedDirectories.clear();
    releaseSignals();
}

#endif
