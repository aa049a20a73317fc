// The platform layer on Windows (Win32, built with mingw-w64 or MSVC): every
// routine of platform.h that platform.cpp does not hold. Paths go to the
// system as wide characters converted from UTF-8.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// windows.h before the headers that build on it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "platform.h"

namespace kiv::internal {

// ---------------------------------------------------------------------------
// UTF-8 and wide characters
// ---------------------------------------------------------------------------

std::wstring wideText(const std::string& text) {
    if (text.empty()) return std::wstring();
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0], length);
    return result;
}

std::string utf8Text(const wchar_t* text) {
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return std::string();
    std::string result(static_cast<size_t>(length - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &result[0], length, nullptr, nullptr);
    return result;
}

// ---------------------------------------------------------------------------
// Files and mappings
// ---------------------------------------------------------------------------

namespace {

// `path` (UTF-8) as a wide-character string in a block for free(); null
// when it is no valid UTF-8 or there is no room. Unlike wideText, for the
// library: it refuses what is no UTF-8 (the caller then takes the ANSI code
// page) and never throws (a path is no array of a model's size, so it is
// taken from the heap directly).
wchar_t* widePath(const char* path) {
    const int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (count <= 0) return nullptr;
    wchar_t* wide = static_cast<wchar_t*>(std::malloc(static_cast<size_t>(count) * sizeof(wchar_t)));
    if (wide && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, count) != count) {
        std::free(wide);
        return nullptr;
    }
    return wide;
}

// The file at `path` opened for reading, sharing it with writers and with
// renames as POSIX systems do; INVALID_HANDLE_VALUE when it cannot be. A
// path that is no valid UTF-8 is taken in the ANSI code page, as a
// program's narrow argv gives it.
HANDLE openForReading(const char* path) {
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN;
    wchar_t* wide = widePath(path);
    if (!wide) return CreateFileA(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, flags, nullptr);
    HANDLE handle = CreateFileW(wide, GENERIC_READ, share, nullptr, OPEN_EXISTING, flags, nullptr);
    std::free(wide);
    return handle;
}

// Whether the handle is a file on a disk, neither a directory, a pipe nor a
// device.
bool isDiskFile(HANDLE handle) {
    if (GetFileType(handle) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION information;
    return GetFileInformationByHandle(handle, &information) &&
           !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool openFile(const char* path, OpenFile* file) {
    HANDLE handle = openForReading(path);
    if (handle == INVALID_HANDLE_VALUE) return false;
    file->handle = reinterpret_cast<intptr_t>(handle);
    file->regular = isDiskFile(handle);
    file->size = 0;
    LARGE_INTEGER size;
    if (file->regular && GetFileSizeEx(handle, &size)) file->size = static_cast<uint64_t>(size.QuadPart);
    return true;
}

ptrdiff_t readFile(const OpenFile& file, char* into, size_t room) {
    const DWORD ask = room > 0x40000000u ? 0x40000000u : static_cast<DWORD>(room);
    DWORD got = 0;
    if (ReadFile(reinterpret_cast<HANDLE>(file.handle), into, ask, &got, nullptr)) return static_cast<ptrdiff_t>(got);
    // The writing end of a pipe closed: the end of the text.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

bool fileSizeChanged(const OpenFile& file) {
    LARGE_INTEGER size;
    return !GetFileSizeEx(reinterpret_cast<HANDLE>(file.handle), &size) ||
           static_cast<uint64_t>(size.QuadPart) != file.size;
}

void closeFile(OpenFile* file) {
    CloseHandle(reinterpret_cast<HANDLE>(file->handle));
    file->handle = -1;
}

bool isRegularFile(const char* path) {
    HANDLE handle = openForReading(path);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool regular = isDiskFile(handle);
    CloseHandle(handle);
    return regular;
}

std::FILE* openStream(const char* path, const char* mode) {
    wchar_t* wide = widePath(path);
    if (!wide) return std::fopen(path, mode);
    wchar_t wideMode[8] = {};
    for (int i = 0; i < 7 && mode[i]; ++i) wideMode[i] = static_cast<wchar_t>(mode[i]);
    std::FILE* stream = _wfopen(wide, wideMode);
    std::free(wide);
    return stream;
}

// Windows refuses to shrink a file while a view of it is mapped, so a
// mapping needs no guard here.
const char* mapFile(const OpenFile& file, size_t length) {
    HANDLE mapping = CreateFileMappingW(reinterpret_cast<HANDLE>(file.handle), nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping) return nullptr;
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, length);
    // The view keeps the mapping object alive.
    CloseHandle(mapping);
    return static_cast<const char*>(view);
}

bool unmapFile(const char* text, size_t length) {
    (void)length;
    UnmapViewOfFile(text);
    return true;
}

unsigned int usableProcessors() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        unsigned int count = 0;
        for (; process; process &= process - 1) ++count;
        return count;
    }
    const unsigned int hardware = std::thread::hardware_concurrency();
    return hardware ? hardware : 1;
}

namespace {

unsigned __stdcall runTask(void* task) {
    static_cast<HelperTask*>(task)->run(static_cast<HelperTask*>(task)->argument);
    return 0;
}

}  // namespace

// _beginthreadex, not CreateThread, so that the C runtime is set up for the
// thread; its failure is a result (a std::thread that cannot start throws).
unsigned int runWithHelpers(unsigned int helpers, void (*run)(void* argument), void* argument) {
    HelperTask task{run, argument};
    if (helpers > MOST_HELPERS) helpers = MOST_HELPERS;
    HANDLE threads[MOST_HELPERS];
    unsigned int started = 0;
    while (started < helpers) {
        const uintptr_t thread = _beginthreadex(nullptr, 0, runTask, &task, 0, nullptr);
        if (thread == 0) break;
        threads[started++] = reinterpret_cast<HANDLE>(thread);
    }
    run(argument);
    for (unsigned int i = 0; i < started; ++i) {
        WaitForSingleObject(threads[i], INFINITE);
        CloseHandle(threads[i]);
    }
    return started;
}

// The pages of a file's view go when it is unmapped, and large pages need a
// privilege that processes seldom have.
void dropPages(const char* begin, size_t length) {
    (void)begin;
    (void)length;
}

void adviseHugePages(void* block, size_t bytes, size_t hugePage) {
    (void)block;
    (void)bytes;
    (void)hugePage;
}

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

char pathSeparator() { return '\\'; }

bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

size_t driveLength(const std::string& path) { return path.size() >= 2 && path[1] == ':' ? 2 : 0; }

bool executablePath(std::string* path) {
    wchar_t wide[32768];
    const DWORD length = GetModuleFileNameW(nullptr, wide, sizeof wide / sizeof wide[0]);
    if (length == 0 || length >= sizeof wide / sizeof wide[0]) return false;
    *path = utf8Text(wide);
    return true;
}

// ---------------------------------------------------------------------------
// What a path names, and changing it
// ---------------------------------------------------------------------------

namespace {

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
    std::wstring name = wideText(path);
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

std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    std::string pattern = directory.empty() ? std::string("*") : directory + "*";
    WIN32_FIND_DATAW found;
    HANDLE listing = FindFirstFileW(wideText(pattern).c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = utf8Text(found.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
    return names;
}

// Windows files carry no permission bits beyond read-only, and a new file
// takes the folder's access rights: only the read-only mark is kept.
void keepPermissions(const FileFacts& old, const std::string& path) {
    if (old.permissions & 0200) return;
    std::wstring name = wideText(path);
    DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(name.c_str(), attributes | FILE_ATTRIBUTE_READONLY);
}

// rename() there fails when the target exists; MoveFileExW replaces it.
int replaceFile(const std::string& from, const std::string& to) {
    return MoveFileExW(wideText(from).c_str(), wideText(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : errnoOf(GetLastError());
}

int linkFile(const std::string& existing, const std::string& name) {
    return CreateHardLinkW(wideText(name).c_str(), wideText(existing).c_str(), nullptr) ? 0 : errnoOf(GetLastError());
}

void removeFile(const std::string& path) { DeleteFileW(wideText(path).c_str()); }

namespace {

std::string withoutEndSeparators(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

}  // namespace

// As POSIX says it: a directory under a file is "Not a directory", where
// Windows says the path is not found.
int makeDirectory(const std::string& path) {
    if (CreateDirectoryW(wideText(path).c_str(), nullptr)) return 0;
    DWORD error = GetLastError();
    if (error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY) {
        std::string parent = withoutEndSeparators(directoryPart(withoutEndSeparators(path)));
        DWORD attributes = parent.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wideText(parent).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ENOTDIR;
    }
    return errnoOf(error);
}

void removeTree(const std::string& path) {
    std::wstring name = wideText(path);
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

// ---------------------------------------------------------------------------
// Processes
// ---------------------------------------------------------------------------

std::vector<std::string> commandLineWords(int argc, char** argv) {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) result.push_back(utf8Text(words[i]));
    LocalFree(words);
    return result;
}

void binaryStandardStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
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

// ---------------------------------------------------------------------------
// Signals that end the process
// ---------------------------------------------------------------------------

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
    for (const std::string& file : files) removedFiles.push_back(wideText(file));
    for (const std::string& directory : directories) removedDirectories.push_back(wideText(directory));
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

}  // namespace kiv::internal
