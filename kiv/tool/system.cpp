// kivtool's calls into the operating system: POSIX.
#include "system.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

void holdSignals() {
    sigset_t set = endingSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void releaseSignals() {
    sigset_t set = endingSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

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
