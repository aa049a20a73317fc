// The platform layer on POSIX systems (Linux, the BSDs, macOS): every
// routine of platform.h that platform.cpp does not hold.
#include <dirent.h>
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

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform.h"

namespace kiv::internal {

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

// ---------------------------------------------------------------------------
// Files and mappings
// ---------------------------------------------------------------------------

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

// ---------------------------------------------------------------------------
// Processors and threads
// ---------------------------------------------------------------------------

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
    static_cast<HelperTask*>(task)->run(static_cast<HelperTask*>(task)->argument);
    return nullptr;
}

}  // namespace

// Threads are started with pthread_create, whose failure is a result: a
// std::thread that cannot start throws, and the library has no exceptions.
unsigned int runWithHelpers(unsigned int helpers, void (*run)(void* argument), void* argument) {
    HelperTask task{run, argument};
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

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

char pathSeparator() { return '/'; }

bool isPathSeparator(char c) { return c == '/'; }

size_t driveLength(const std::string&) { return 0; }

bool executablePath(std::string* path) {
#if defined(__linux__)
    char text[4096];
    const ssize_t length = readlink("/proc/self/exe", text, sizeof text);
    if (length > 0 && static_cast<size_t>(length) < sizeof text) {
        path->assign(text, static_cast<size_t>(length));
        return true;
    }
#else
    (void)path;
#endif
    return false;
}

// ---------------------------------------------------------------------------
// What a path names, and changing it
// ---------------------------------------------------------------------------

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

int makeScratchDirectory(std::string* pattern) { return mkdtemp(&(*pattern)[0]) ? 0 : errno; }

// ---------------------------------------------------------------------------
// Processes
// ---------------------------------------------------------------------------

std::vector<std::string> commandLineWords(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void binaryStandardStreams() {}

long processId() { return static_cast<long>(getpid()); }

// kill with signal 0 only asks: ESRCH is "no such process"; EPERM means
// one exists that we may not signal.
bool processIsGone(long id) { return id > 0 && kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH; }

// ---------------------------------------------------------------------------
// Signals that end the process
// ---------------------------------------------------------------------------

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

// The mask before the hold, put back as it was: a signal that the process
// was started with blocked stays blocked.
sigset_t maskBeforeHold;

}  // namespace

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

}  // namespace kiv::internal
