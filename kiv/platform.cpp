#include "platform.h"

#include <atomic>
#include <thread>

#if defined(_WIN32)
#define KIV_WIN32 1
#define KIV_POSIX 0
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <process.h>
#include <windows.h>

#include <cstdlib>
#elif defined(__unix__) || defined(__APPLE__)
#define KIV_WIN32 0
#define KIV_POSIX 1
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sched.h>
#endif
#else
#define KIV_WIN32 0
#define KIV_POSIX 0
#endif

namespace kiv::internal {

namespace {

// At most this many helper threads at once.
constexpr unsigned int MOST_HELPERS = 255;

// What a helper thread runs.
struct Task {
    void (*run)(void* argument);
    void* argument;
};

}  // namespace

// ===========================================================================
// POSIX
// ===========================================================================
#if KIV_POSIX

// ---------------------------------------------------------------------------
// The guard of the library's mappings
// ---------------------------------------------------------------------------
//
// A read of a mapped page that lies past the end of a file that shrank
// raises SIGBUS. While the library has a mapping, a handler of its own
// looks at every SIGBUS. When the fault lies in one of the library's live
// mappings, or one of their files is now shorter than its mapping (some
// systems and emulators give the faulting address only to the page, or not
// at all), fresh zero pages are mapped over the mapping's pages past the
// file's end and the mapping is marked, and the read goes on: it sees zero
// bytes, which the readers pass over as any other unknown line, until
// unmapFile reports the mark. Any other fault goes to the handler that was
// there before. The handler is in place only while a mapping lives; the
// table of live mappings is read by the handler without a lock (atomics,
// fstat and mmap alone, which a signal handler may use).

namespace {

// Mappings guarded at once; past that a file is read into memory instead.
constexpr int GUARD_SLOTS = 64;

// A slot is taken while a mapping is entered into it or let go of.
enum SlotState { SLOT_FREE, SLOT_TAKEN, SLOT_LIVE };

struct GuardSlot {
    std::atomic<int> state;
    std::atomic<int> handlers;  // handlers looking at the slot now
    std::atomic<int> fd;
    std::atomic<uintptr_t> begin;
    std::atomic<uintptr_t> end;  // past the last page
    // Zero pages from `claimed` to the end are mapped or being mapped, from
    // `mapped` on they are there (end: none).
    std::atomic<uintptr_t> claimed;
    std::atomic<uintptr_t> mapped;
    std::atomic<bool> broken;  // zero pages could not be mapped
};

GuardSlot guardSlots[GUARD_SLOTS];

// The live mappings, and the handler that was there before the first of
// them, under a lock (never taken in the handler).
pthread_mutex_t guardLock = PTHREAD_MUTEX_INITIALIZER;
int guardedCount = 0;
struct sigaction previousAction;

size_t pageBytes() {
    static const size_t bytes = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return bytes;
}

void passOn(int signal, siginfo_t* info, void* context) {
    if (previousAction.sa_flags & SA_SIGINFO) {
        previousAction.sa_sigaction(signal, info, context);
    } else if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN) {
        previousAction.sa_handler(signal);
    } else {
        // The default action, taken when the faulting instruction runs
        // again on return (an ignored fault would only repeat).
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(signal, &fallback, nullptr);
    }
}

enum ZeroPages {
    ZEROS_MAPPED,   // mapped now
    ZEROS_COMING,   // being mapped by another thread
    ZEROS_THERE,    // mapped before
    ZEROS_REFUSED,  // they could not be mapped
};

// Zero pages over the slot's mapping from the page boundary `from` on.
ZeroPages zeroFrom(GuardSlot& slot, uintptr_t from) {
    if (slot.broken.load(std::memory_order_acquire)) return ZEROS_REFUSED;
    uintptr_t claimed = slot.claimed.load(std::memory_order_acquire);
    while (from < claimed) {
        if (slot.claimed.compare_exchange_weak(claimed, from, std::memory_order_acq_rel)) {
            if (mmap(reinterpret_cast<void*>(from), claimed - from, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
                     -1, 0) == MAP_FAILED) {
                slot.broken.store(true, std::memory_order_release);
                return ZEROS_REFUSED;
            }
            uintptr_t mapped = slot.mapped.load(std::memory_order_acquire);
            while (from < mapped && !slot.mapped.compare_exchange_weak(mapped, from, std::memory_order_acq_rel)) {
            }
            return ZEROS_MAPPED;
        }
    }
    return slot.mapped.load(std::memory_order_acquire) > from ? ZEROS_COMING : ZEROS_THERE;
}

// Faults taken again on the word of a file's size alone, after its zero
// pages were already there: a fault from before they came reads zeros the
// second time; one that is not the library's would only come back, so
// their number is bounded.
std::atomic<unsigned int> blindRetries{0};
constexpr unsigned int MOST_BLIND_RETRIES = 1024;

void onBusError(int signal, siginfo_t* info, void* context) {
    const uintptr_t page = static_cast<uintptr_t>(pageBytes());
    const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    bool mended = false;
    for (GuardSlot& slot : guardSlots) {
        // Counted in before the look at its state, so that a slot the
        // handler takes as live is not let go of (its file closed, its pages
        // unmapped) until the handler is done with it.
        slot.handlers.fetch_add(1);
        if (slot.state.load() != SLOT_LIVE) {
            slot.handlers.fetch_sub(1);
            continue;
        }
        const uintptr_t begin = slot.begin.load(std::memory_order_relaxed);
        const uintptr_t end = slot.end.load(std::memory_order_relaxed);
        // A fault at an address inside the mapping is the library's: the
        // pages from its page on go.
        if (address >= begin && address < end && zeroFrom(slot, address & ~(page - 1)) != ZEROS_REFUSED) mended = true;
        struct stat status;
        if (fstat(slot.fd.load(std::memory_order_relaxed), &status) == 0 &&
            static_cast<uintptr_t>(status.st_size) < end - begin) {
            const uintptr_t past = (begin + static_cast<uintptr_t>(status.st_size) + page - 1) & ~(page - 1);
            const ZeroPages zeros = zeroFrom(slot, past);
            if (zeros == ZEROS_MAPPED || zeros == ZEROS_COMING ||
                (zeros == ZEROS_THERE && blindRetries.fetch_add(1, std::memory_order_relaxed) < MOST_BLIND_RETRIES))
                mended = true;
        }
        slot.handlers.fetch_sub(1);
    }
    // A fault mended is taken again on return, and then reads zeros.
    if (!mended) passOn(signal, info, context);
}

// A slot for the mapping of `fd`, the handler in place; false when every
// slot is taken or the handler cannot be installed.
bool guardMapping(const char* text, size_t length, int fd) {
    int index = 0;
    for (; index < GUARD_SLOTS; ++index) {
        int expected = SLOT_FREE;
        if (guardSlots[index].state.compare_exchange_strong(expected, SLOT_TAKEN, std::memory_order_acquire)) break;
    }
    if (index == GUARD_SLOTS) return false;
    GuardSlot& slot = guardSlots[index];
    const uintptr_t page = static_cast<uintptr_t>(pageBytes());
    const uintptr_t end = (reinterpret_cast<uintptr_t>(text) + length + page - 1) & ~(page - 1);
    slot.fd.store(fd, std::memory_order_relaxed);
    slot.begin.store(reinterpret_cast<uintptr_t>(text), std::memory_order_relaxed);
    slot.end.store(end, std::memory_order_relaxed);
    slot.claimed.store(end, std::memory_order_relaxed);
    slot.mapped.store(end, std::memory_order_relaxed);
    slot.broken.store(false, std::memory_order_relaxed);

    bool installed = true;
    pthread_mutex_lock(&guardLock);
    if (guardedCount == 0) {
        blindRetries.store(0, std::memory_order_relaxed);
        struct sigaction action = {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        installed = sigaction(SIGBUS, &action, &previousAction) == 0;
    }
    if (installed) ++guardedCount;
    pthread_mutex_unlock(&guardLock);
    if (!installed) {
        slot.state.store(SLOT_FREE, std::memory_order_release);
        return false;
    }
    slot.state.store(SLOT_LIVE, std::memory_order_release);
    return true;
}

// Frees the mapping's slot; true when zero pages were mapped into it. The
// last mapping gives the signal back to the handler from before, unless
// someone has put another in place since.
bool unguardMapping(const char* text) {
    for (GuardSlot& slot : guardSlots) {
        if (slot.state.load(std::memory_order_acquire) != SLOT_LIVE ||
            slot.begin.load(std::memory_order_relaxed) != reinterpret_cast<uintptr_t>(text))
            continue;
        slot.state.store(SLOT_TAKEN);
        while (slot.handlers.load() != 0) {
        }
        const bool zeroed = slot.claimed.load(std::memory_order_relaxed) != slot.end.load(std::memory_order_relaxed);
        slot.state.store(SLOT_FREE, std::memory_order_release);
        pthread_mutex_lock(&guardLock);
        if (--guardedCount == 0) {
            struct sigaction current;
            if (sigaction(SIGBUS, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) &&
                current.sa_sigaction == onBusError)
                sigaction(SIGBUS, &previousAction, nullptr);
        }
        pthread_mutex_unlock(&guardLock);
        return zeroed;
    }
    return false;
}

}  // namespace

bool openFile(const char* path, OpenFile* file) {
    int fd;
    do fd = open(path, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat status;
    if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        close(fd);
        return false;
    }
    file->handle = fd;
    file->regular = S_ISREG(status.st_mode);
    file->size = file->regular ? static_cast<uint64_t>(status.st_size) : 0;
    return true;
}

ptrdiff_t readFile(const OpenFile& file, char* into, size_t room) {
    for (;;) {
        const ssize_t got = read(static_cast<int>(file.handle), into, room);
        if (got >= 0) return got;
        if (errno != EINTR) return -1;
    }
}

bool fileSizeChanged(const OpenFile& file) {
    struct stat status;
    return fstat(static_cast<int>(file.handle), &status) != 0 || static_cast<uint64_t>(status.st_size) != file.size;
}

void closeFile(OpenFile* file) {
    close(static_cast<int>(file->handle));
    file->handle = -1;
}

bool isRegularFile(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

std::FILE* openStream(const char* path, const char* mode) { return std::fopen(path, mode); }

const char* mapFile(const OpenFile& file, size_t length) {
    void* map = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, static_cast<int>(file.handle), 0);
    if (map == MAP_FAILED) return nullptr;
    const char* text = static_cast<const char*>(map);
    if (!guardMapping(text, length, static_cast<int>(file.handle))) {
        munmap(map, length);
        return nullptr;
    }
    // The text is read from the page cache with no copy; its pages are
    // mapped as the first pass reaches them (a run of cached pages at each
    // fault), which measured cheaper than mapping them all up front.
    madvise(map, length, MADV_SEQUENTIAL);
    return text;
}

void dropPages(const char* begin, size_t length) { madvise(const_cast<char*>(begin), length, MADV_DONTNEED); }

bool unmapFile(const char* text, size_t length) {
    const bool faulted = unguardMapping(text);
    munmap(const_cast<char*>(text), length);
    return !faulted;
}

void adviseHugePages(void* block, size_t bytes, size_t hugePage) {
#ifdef MADV_HUGEPAGE
    if (bytes < hugePage) return;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + hugePage - 1) & ~(hugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(hugePage - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
    (void)hugePage;
#endif
}

unsigned int usableProcessors() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned int>(CPU_COUNT(&set));
#endif
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (online > 0) return static_cast<unsigned int>(online);
    const unsigned int hardware = std::thread::hardware_concurrency();
    return hardware ? hardware : 1;
}

namespace {

// The stack of a helper thread.
constexpr size_t HELPER_STACK_BYTES = size_t{1} << 20;

void* runTask(void* task) {
    static_cast<Task*>(task)->run(static_cast<Task*>(task)->argument);
    return nullptr;
}

}  // namespace

// Threads are started with pthread_create, whose failure is a result: a
// std::thread that cannot start throws, and the library has no exceptions.
unsigned int runWithHelpers(unsigned int helpers, void (*run)(void* argument), void* argument) {
    Task task{run, argument};
    if (helpers > MOST_HELPERS) helpers = MOST_HELPERS;
    pthread_t threads[MOST_HELPERS];
    unsigned int started = 0;
    // Helpers get stacks of HELPER_STACK_BYTES (Windows' default size): the
    // default here is often 8 MiB each, which counts against an address-space
    // limit and could take the room of a model's arrays.
    pthread_attr_t attributes;
    const bool sized = pthread_attr_init(&attributes) == 0;
    if (sized) pthread_attr_setstacksize(&attributes, HELPER_STACK_BYTES);
    while (started < helpers && pthread_create(&threads[started], sized ? &attributes : nullptr, runTask, &task) == 0)
        ++started;
    if (sized) pthread_attr_destroy(&attributes);
    run(argument);
    for (unsigned int i = 0; i < started; ++i) pthread_join(threads[i], nullptr);
    return started;
}

// ===========================================================================
// Windows
// ===========================================================================
#elif KIV_WIN32

namespace {

// `path` (UTF-8) as a wide-character string in a block for free(); null
// when it is no valid UTF-8 or there is no room (a path is no array of a
// model's size, so it is taken from the heap directly).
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
    static_cast<Task*>(task)->run(static_cast<Task*>(task)->argument);
    return 0;
}

}  // namespace

// _beginthreadex, not CreateThread, so that the C runtime is set up for the
// thread; its failure is a result (a std::thread that cannot start throws).
unsigned int runWithHelpers(unsigned int helpers, void (*run)(void* argument), void* argument) {
    Task task{run, argument};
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

// ===========================================================================
// Anything else: standard C++ alone
// ===========================================================================
#else

bool openFile(const char* path, OpenFile* file) {
    std::FILE* stream = std::fopen(path, "rb");
    if (!stream) return false;
    file->handle = reinterpret_cast<intptr_t>(stream);
    file->regular = false;  // read, never mapped
    file->size = 0;
    return true;
}

ptrdiff_t readFile(const OpenFile& file, char* into, size_t room) {
    std::FILE* stream = reinterpret_cast<std::FILE*>(file.handle);
    const size_t got = std::fread(into, 1, room, stream);
    return got == 0 && std::ferror(stream) ? -1 : static_cast<ptrdiff_t>(got);
}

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

std::FILE* openStream(const char* path, const char* mode) { return std::fopen(path, mode); }

const char* mapFile(const OpenFile& file, size_t length) {
    (void)file;
    (void)length;
    return nullptr;
}

bool unmapFile(const char* text, size_t length) {
    (void)text;
    (void)length;
    return true;
}

unsigned int usableProcessors() {
    const unsigned int hardware = std::thread::hardware_concurrency();
    return hardware ? hardware : 1;
}

// Without a thread interface that reports failure, the caller does all.
unsigned int runWithHelpers(unsigned int helpers, void (*run)(void* argument), void* argument) {
    (void)helpers;
    run(argument);
    return 0;
}

#endif

#if !KIV_POSIX
// Elsewhere the pages of a file's view go when it is unmapped, and large
// pages (on Windows) need a privilege that processes seldom have.
void dropPages(const char* begin, size_t length) {
    (void)begin;
    (void)length;
}

void adviseHugePages(void* block, size_t bytes, size_t hugePage) {
    (void)block;
    (void)bytes;
    (void)hugePage;
}
#endif

}  // namespace kiv::internal
