// The cross-library benchmark suite. On the same files and in the same run it
// times kivReadOBJ beside the raw read() of the file's bytes and, when they
// were found at build time, tinyobjloader and assimp's OBJ importer; then the
// library's normals, fit, writer (against a plain fprintf writer), welding
// (against the plain quadratic scan), texture coordinates and the
// application's start-up work. Every measurement runs in a child process of
// its own, so peak memory figures do not mix; times are medians over the
// repeats. It ends with one line per performance goal: met or missed.
//
// Usage: bench_suite --inputs DIR [--models DIR] [--repeat N] [--scale F]
//                    [--only KEY[,KEY...]] [--log FILE] [--prime MB] [--cpu N]
// DIR holds the files of make_bench_inputs; --scale scales the in-memory
// welding inputs the same way; --only runs the measurements whose key
// contains one of the KEYs: read/raw, read/kiv, read/parse,
// read/tinyobjloader, read/fast_obj, read/assimp (each read key goes on with
// "/FILE", as read/kiv/torus_vtn.obj), scaling (the thread rows:
// scaling/torus_vtn.obj, scaling/quads_v.obj, scaling/scene_export.obj),
// normals, fit, texcoords, write, weld, startup.
// One-thread measurements run pinned to one CPU of the set the suite was
// started on (the last, or --cpu N), the thread rows on the whole set;
// before each child the suite touches and releases --prime MB of memory
// (default 512; see primeMemory in read_loaders.h).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kiv/kiv.h"
#include "read_loaders.h"

namespace {

// ---------------------------------------------------------------------------
// Clock, files and the process's resident memory
// ---------------------------------------------------------------------------

using bench::now;

bool fileExists(const std::string& path) {
    struct stat s;
    return stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

double fileBytes(const std::string& path) {
    struct stat s;
    return stat(path.c_str(), &s) == 0 ? double(s.st_size) : 0.0;
}

std::string baseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A "VmHWM:" or "VmRSS:" figure of /proc/self/status in bytes, or -1.
double statusBytes(const char* field) {
    FILE* file = std::fopen("/proc/self/status", "r");
    if (!file) return -1;
    char line[256];
    double bytes = -1;
    size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, file))
        if (std::strncmp(line, field, length) == 0) {
            bytes = std::atof(line + length) * 1024.0;
            break;
        }
    std::fclose(file);
    return bytes;
}

// Lowers the peak resident size to the current one, so that VmHWM afterwards
// is the peak of the work that follows alone.
bool resetPeak() {
    int fd = open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0) return false;
    bool done = write(fd, "5", 1) == 1;
    close(fd);
    return done;
}

// ---------------------------------------------------------------------------
// Child processes
// ---------------------------------------------------------------------------

const int valueCount = 8;

// What one child reports through its pipe: the figures of its task in
// `value` (each task says which is which), the growth of its resident size
// while it worked, and a note.
struct ChildResult {
    int ok;  // 1 done; a task sets -1 (and a note) for a failure it noticed
    double value[valueCount];
    double peakbytes;
    char note[200];
};

int logFd = -1;  // where children's own output goes

// The CPUs the suite was started on. Every measurement runs pinned to one of
// them (`pinnedCpu`, the suite itself is pinned there too) except the thread
// scaling rows, whose children get the whole set back.
cpu_set_t runCpus;
int runCpuCount = 0;
int pinnedCpu = -1;
size_t primeBytes = 0;  // touched and released before every child

// "11-12", "0-3,8" and the like.
std::string cpuList(const cpu_set_t& set) {
    std::string text;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &set) || (cpu > 0 && CPU_ISSET(cpu - 1, &set))) continue;
        int last = cpu;
        while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &set)) ++last;
        if (!text.empty()) text += ",";
        text += std::to_string(cpu) + (last > cpu ? "-" + std::to_string(last) : "");
    }
    return text;
}

// Runs `work` in a fresh child process, pinned to `pinnedCpu` or, with
// `spread`, on every CPU of the run. A child that crashes, ends the process
// (a reader's exit on bad data) or reports nothing gives ok 0.
ChildResult runInChild(const std::function<void(ChildResult&)>& work, bool spread = false) {
    ChildResult result;
    std::memset(&result, 0, sizeof result);
    bench::primeMemory(primeBytes);
    int fds[2];
    if (pipe(fds) != 0) {
        std::snprintf(result.note, sizeof result.note, "pipe failed");
        return result;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (spread) sched_setaffinity(0, sizeof runCpus, &runCpus);
        if (logFd >= 0) {
            dup2(logFd, 1);
            dup2(logFd, 2);
        }
        ChildResult own;
        std::memset(&own, 0, sizeof own);
        bool reset = resetPeak();
        double base = statusBytes("VmRSS:");
        work(own);
        double peak = statusBytes("VmHWM:");
        own.peakbytes = reset && base >= 0 && peak >= 0 ? peak - base : -1;
        own.ok = own.ok == 0 ? 1 : own.ok;
        std::fflush(stdout);
        ssize_t written = write(fds[1], &own, sizeof own);
        _exit(written == ssize_t(sizeof own) ? 0 : 3);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        std::snprintf(result.note, sizeof result.note, "fork failed");
        return result;
    }
    size_t got = 0;
    char* into = reinterpret_cast<char*>(&result);
    while (got < sizeof result) {
        ssize_t n = read(fds[0], into + got, sizeof result - got);
        if (n <= 0) break;
        got += size_t(n);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got != sizeof result || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::memset(&result, 0, sizeof result);
        if (WIFSIGNALED(status))
            std::snprintf(result.note, sizeof result.note, "FAILED: signal %d", WTERMSIG(status));
        else
            std::snprintf(result.note, sizeof result.note, "FAILED: exit status %d",
                          WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    } else if (result.ok != 1) {
        char note[sizeof result.note];
        std::snprintf(note, sizeof note, "FAILED: %.190s", result.note);
        std::memcpy(result.note, note, sizeof note);
        result.ok = 0;
    }
    return result;
}

// `repeat` runs, each in its own child.
std::vector<ChildResult> repeatInChild(int repeat, const std::function<void(ChildResult&)>& work) {
    std::vector<ChildResult> runs;
    for (int i = 0; i < repeat; ++i) {
        runs.push_back(runInChild(work));
        if (!runs.back().ok) break;  // a failure repeats itself
    }
    return runs;
}

bool allOk(const std::vector<ChildResult>& runs) {
    if (runs.empty()) return false;
    for (const ChildResult& r : runs)
        if (!r.ok) return false;
    return true;
}

double median(std::vector<double> values) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

double medianOf(const std::vector<ChildResult>& runs, int index) {
    std::vector<double> values;
    for (const ChildResult& r : runs)
        if (r.ok) values.push_back(r.value[index]);
    return median(values);
}

double maxPeak(const std::vector<ChildResult>& runs) {
    double peak = -1;
    for (const ChildResult& r : runs)
        if (r.ok) peak = std::max(peak, r.peakbytes);
    return peak;
}

const char* noteOf(const std::vector<ChildResult>& runs) {
    for (const ChildResult& r : runs)
        if (!r.ok || r.note[0]) return r.note;
    return "";
}

// ---------------------------------------------------------------------------
// The table and the goals
// ---------------------------------------------------------------------------

const double MB = 1e6;

void printHeader() {
    std::printf("%-15s %8s  %-30s %10s %9s %7s %9s %10s  %s\n", "input", "MB", "task", "ms", "MB/s", "x kiv", "peak MB",
                "triangles", "note");
    std::printf("%s\n", std::string(118, '-').c_str());
}

// One table row; negative or NaN figures print as "-".
void printRow(const std::string& input, double bytes, const std::string& task, double seconds, double throughputbytes,
              double kivseconds, double peakbytes, double triangles, const std::string& note) {
    char size[32] = "", ms[32] = "-", rate[32] = "-", ratio[32] = "-", peak[32] = "-", tris[32] = "-";
    if (bytes > 0) std::snprintf(size, sizeof size, "%.1f", bytes / MB);
    if (seconds >= 0) std::snprintf(ms, sizeof ms, "%.1f", seconds * 1e3);
    if (seconds > 0 && throughputbytes > 0) std::snprintf(rate, sizeof rate, "%.0f", throughputbytes / MB / seconds);
    if (seconds >= 0 && kivseconds > 0) std::snprintf(ratio, sizeof ratio, "%.2f", seconds / kivseconds);
    if (peakbytes >= 0) std::snprintf(peak, sizeof peak, "%.1f", peakbytes / MB);
    if (triangles >= 0) std::snprintf(tris, sizeof tris, "%.0f", triangles);
    // Messages of the library end in a line end; a row keeps to one line.
    std::string text = note;
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::printf("%-15s %8s  %-30s %10s %9s %7s %9s %10s  %s\n", input.c_str(), size, task.c_str(), ms, rate, ratio,
                peak, tris, text.c_str());
    std::fflush(stdout);
}

struct Goal {
    std::string text;
    std::string figure;
    int state;  // 1 met, 0 missed, -1 not measured
};
std::vector<Goal> goals;

// A goal line; one that was not measured shows `why` in place of a figure.
void addGoal(const std::string& text, bool measured, bool met, const char* format, double figure,
             const std::string& why = "") {
    char buffer[96] = "";
    if (measured)
        std::snprintf(buffer, sizeof buffer, format, figure);
    else
        std::snprintf(buffer, sizeof buffer, "%s", why.c_str());
    goals.push_back({text, buffer, measured ? (met ? 1 : 0) : -1});
}

void printGoals() {
    std::printf("\nGoals (ratios within this run; one thread pinned to CPU %d unless the goal names threads)\n",
                pinnedCpu);
    int width = 0;
    for (const Goal& g : goals) width = std::max(width, int(g.text.size()));
    for (const Goal& g : goals)
        std::printf("  %-13s %-*s  %s\n",
                    g.state == 1   ? "met"
                    : g.state == 0 ? "missed"
                                   : "not measured",
                    width, g.text.c_str(), g.figure.c_str());
}

// ---------------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------------

struct Options {
    std::string inputs;
    std::string models;
    int repeat = 5;
    double scale = 1.0;
    double primemb = 512;
    int cpu = -1;
    std::vector<std::string> only;
    std::string log;
};
Options options;

bool selected(const std::string& key) {
    if (options.only.empty()) return true;
    for (const std::string& k : options.only)
        if (key.find(k) != std::string::npos) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Loaders (read_loaders.h): value[0] seconds, value[1] triangles, value[2]
// the model's own bytes (kiv only)
// ---------------------------------------------------------------------------

// Runs one of the shared loaders in a child and files its figures.
template <bench::LoadResult (*load)(const char*)>
void runLoader(const std::string& path, ChildResult& r) {
    bench::LoadResult got = load(path.c_str());
    r.value[0] = got.seconds;
    r.value[1] = got.triangles;
    r.value[2] = got.modelbytes;
    if (!got.ok) {
        r.ok = -1;
        std::snprintf(r.note, sizeof r.note, "%s", got.note);
    }
}

// The file in the page cache, so that every measurement reads from memory.
void warmFile(const std::string& path) {
    runInChild([&](ChildResult& r) { runLoader<bench::loadRaw>(path, r); });
}

// `options.repeat` rounds of one run of every wanted entry of `count`, so
// that a stretch of load on the machine weighs on all of them alike; the
// order is shuffled anew each round (fixed seed), so that no entry has the
// same neighbour every round. An entry that failed runs no more (a failure
// repeats itself). Returns each entry's runs.
std::vector<std::vector<ChildResult>> inRounds(size_t count, unsigned seed, const std::function<bool(size_t)>& wanted,
                                               const std::function<ChildResult(size_t)>& run) {
    std::vector<std::vector<ChildResult>> results(count);
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = i;
    std::mt19937 shuffler(seed);
    for (int round = 0; round < options.repeat; ++round) {
        std::shuffle(order.begin(), order.end(), shuffler);
        for (size_t i : order) {
            if (!wanted(i) || (!results[i].empty() && !results[i].back().ok)) continue;
            results[i].push_back(run(i));
        }
    }
    return results;
}

struct LoaderRow {
    double seconds = NAN;  // median; NaN when not measured
    double peakbytes = -1;
    double modelbytes = -1;
};

struct ReadFigures {
    LoaderRow raw, kiv, parse, tinyobj, assimp, fastobj;
};

// Reads one file with every loader and prints a row for each.
ReadFigures readFile(const std::string& path) {
    ReadFigures fig;
    std::string name = baseName(path);
    double bytes = fileBytes(path);
    struct Loader {
        const char* key;  // for --only, after "read/"
        const char* task;
        void (*load)(const std::string&, ChildResult&);
        LoaderRow* row;
    };
    std::vector<Loader> loaders = {
        {"raw", "read()", runLoader<bench::loadRaw>, &fig.raw},
        {"kiv", "kivReadOBJ", runLoader<bench::loadKiv>, &fig.kiv},
        {"parse", "kivParseOBJ (text in memory)", runLoader<bench::loadKivParse>, &fig.parse}};
#ifdef BENCH_HAVE_TINYOBJLOADER
    loaders.push_back({"tinyobjloader", "tinyobjloader", runLoader<bench::loadTinyobj>, &fig.tinyobj});
#endif
#ifdef BENCH_HAVE_FAST_OBJ
    loaders.push_back({"fast_obj", "fast_obj", runLoader<bench::loadFastObj>, &fig.fastobj});
#endif
#ifdef BENCH_HAVE_ASSIMP
    loaders.push_back({"assimp", "assimp (no post-processing)", runLoader<bench::loadAssimp>, &fig.assimp});
#endif
    // Keys "read/LOADER/FILE", so that --only can pick loaders, files or both.
    bool any = false;
    for (const Loader& loader : loaders) any = any || selected(std::string("read/") + loader.key + "/" + name);
    if (!any) return fig;
    warmFile(path);
    std::vector<std::vector<ChildResult>> results = inRounds(
        loaders.size(), 20261221,
        [&](size_t i) { return selected(std::string("read/") + loaders[i].key + "/" + name); },
        [&](size_t i) { return runInChild([&](ChildResult& r) { loaders[i].load(path, r); }); });
    for (size_t i = 0; i < loaders.size(); ++i) {
        if (allOk(results[i])) {
            loaders[i].row->seconds = medianOf(results[i], 0);
            loaders[i].row->peakbytes = maxPeak(results[i]);
            loaders[i].row->modelbytes = results[i][0].value[2];
        }
    }
    // Printed once every loader has run, so that each row shows its ratio to kiv.
    for (size_t i = 0; i < loaders.size(); ++i) {
        const Loader& loader = loaders[i];
        const std::vector<ChildResult>& runs = results[i];
        if (runs.empty()) continue;
        bool ok = allOk(runs);
        std::string note = noteOf(runs);
        if (ok && loader.load == runLoader<bench::loadKiv>) {
            char budget[96];
            std::snprintf(budget, sizeof budget, "arrays %.1f MB + file = %.1f MB", runs[0].value[2] / MB,
                          (runs[0].value[2] + bytes) / MB);
            note = budget;
        }
        printRow(name, bytes, loader.task, ok ? loader.row->seconds : -1, bytes,
                 std::isnan(fig.kiv.seconds) ? -1 : fig.kiv.seconds, ok ? loader.row->peakbytes : -1,
                 ok && runs[0].value[1] >= 0 ? runs[0].value[1] : -1, note);
    }
#ifndef BENCH_HAVE_TINYOBJLOADER
    if (selected("read/tinyobjloader/" + name))
        printRow(name, bytes, "tinyobjloader", -1, -1, -1, -1, -1, "not built (libtinyobjloader-dev not found)");
#endif
#ifndef BENCH_HAVE_FAST_OBJ
    if (selected("read/fast_obj/" + name))
        printRow(name, bytes, "fast_obj", -1, -1, -1, -1, -1, "not built (fast_obj.h not found)");
#endif
#ifndef BENCH_HAVE_ASSIMP
    if (selected("read/assimp/" + name))
        printRow(name, bytes, "assimp (no post-processing)", -1, -1, -1, -1, -1, "not built (libassimp-dev not found)");
#endif
    return fig;
}

void readGoals(const std::string& name, const ReadFigures& fig, double filebytes) {
    bool kiv = !std::isnan(fig.kiv.seconds);
    bool tiny = kiv && !std::isnan(fig.tinyobj.seconds);
    addGoal("kivReadOBJ " + name + ": at least 6x tinyobjloader's throughput", tiny,
            tiny && fig.tinyobj.seconds >= 6 * fig.kiv.seconds, "%.2fx", fig.tinyobj.seconds / fig.kiv.seconds);
    bool raw = kiv && !std::isnan(fig.raw.seconds);
    addGoal("kivReadOBJ " + name + ": within 2x of the raw read()", raw, raw && fig.kiv.seconds <= 2 * fig.raw.seconds,
            "%.2fx", fig.kiv.seconds / fig.raw.seconds);
    bool peak = kiv && fig.kiv.peakbytes >= 0;
    double budget = 1.1 * (fig.kiv.modelbytes + filebytes);
    char text[160];
    std::snprintf(text, sizeof text, "kivReadOBJ %s: peak at most (arrays + file) + 10%% = %.1f MB", name.c_str(),
                  budget / MB);
    addGoal(text, peak, peak && fig.kiv.peakbytes <= budget, "%.1f MB", fig.kiv.peakbytes / MB);
}

// ---------------------------------------------------------------------------
// Thread scaling: kivReadOBJ with KIV_THREADS set in the child
// ---------------------------------------------------------------------------

struct ThreadRow {
    int threads;  // 0: KIV_THREADS unset, the reader's default (all hardware threads)
    double seconds = NAN;
    double peakbytes = -1;
};

// The rows of one file for 1, 2, 4, 8 and all threads, each child on every
// CPU of the run, in rounds of shuffled order as the read rows. Returns the
// rows (NaN seconds where not measured).
std::vector<ThreadRow> threadScaling(const std::string& path) {
    std::string name = baseName(path);
    std::vector<ThreadRow> rows = {{1}, {2}, {4}, {8}, {0}};
    if (!selected("scaling/" + name)) return rows;
    double bytes = fileBytes(path);
    unsigned hardware = std::thread::hardware_concurrency();
    warmFile(path);
    std::vector<std::vector<ChildResult>> results = inRounds(
        rows.size(), 20261222, [](size_t) { return true; },
        [&](size_t i) {
            int threads = rows[i].threads;
            return runInChild(
                [&](ChildResult& r) {
                    if (threads > 0)
                        setenv("KIV_THREADS", std::to_string(threads).c_str(), 1);
                    else
                        unsetenv("KIV_THREADS");
                    runLoader<bench::loadKiv>(path, r);
                },
                true);
        });
    for (size_t i = 0; i < rows.size(); ++i)
        if (allOk(results[i])) {
            rows[i].seconds = medianOf(results[i], 0);
            rows[i].peakbytes = maxPeak(results[i]);
        }
    std::printf("%s: kivReadOBJ on CPUs %s (%d), KIV_THREADS set in the child; x kiv = time / the 1-thread row's\n",
                name.c_str(), cpuList(runCpus).c_str(), runCpuCount);
    for (size_t i = 0; i < rows.size(); ++i) {
        const ThreadRow& row = rows[i];
        char task[64], note[200];
        if (row.threads > 0)
            std::snprintf(task, sizeof task, "kivReadOBJ %d thread%s", row.threads, row.threads == 1 ? "" : "s");
        else
            std::snprintf(task, sizeof task, "kivReadOBJ all threads (%u)", hardware);
        std::snprintf(note, sizeof note, "%s%s",
                      row.threads > 0 ? ("KIV_THREADS=" + std::to_string(row.threads)).c_str() : "KIV_THREADS unset",
                      row.threads > runCpuCount ? "; more threads than CPUs" : "");
        if (!allOk(results[i])) std::snprintf(note, sizeof note, "%s", noteOf(results[i]));
        printRow(name, bytes, task, allOk(results[i]) ? row.seconds : -1, bytes, rows[0].seconds, row.peakbytes,
                 allOk(results[i]) ? results[i][0].value[1] : -1, note);
    }
    return rows;
}

// The goals of the multi-threaded reader. `raw` is the pinned read() row of
// the same file; `throughput` asks for the goals on speed, which the issue
// sets for the torus only.
void threadGoals(const std::string& name, const std::vector<ThreadRow>& rows, const LoaderRow& raw, bool throughput) {
    const ThreadRow& one = rows[0];
    const ThreadRow& eight = rows[3];
    bool measured = !std::isnan(one.seconds) && !std::isnan(eight.seconds);
    std::string fewcpus = "the run has " + std::to_string(runCpuCount) + " CPUs for 8 threads";
    bool enough = runCpuCount >= 8;
    std::string why = !measured ? "" : fewcpus;
    if (throughput) {
        addGoal("kivReadOBJ " + name + " on 8 threads: at least 5x the 1-thread throughput", measured && enough,
                measured && one.seconds >= 5 * eight.seconds, "%.2fx", one.seconds / eight.seconds, why);
        bool withraw = measured && !std::isnan(raw.seconds);
        addGoal("kivReadOBJ " + name + " on 8 threads: faster than read() of the file on one thread", withraw && enough,
                withraw && eight.seconds < raw.seconds, "%.2fx the read() time", eight.seconds / raw.seconds,
                withraw ? fewcpus : "");
        addGoal("kivReadOBJ " + name + " on 8 threads: at least 3x the fastest multi-threaded peer", false, false, "",
                0, "no multi-threaded OBJ loader in Debian 12 (bench/README.md)");
    }
    double peak = -1;
    for (size_t i = 1; i < rows.size(); ++i) peak = std::max(peak, rows[i].peakbytes);
    bool peaks = one.peakbytes >= 0 && peak >= 0;
    char text[160];
    std::snprintf(text, sizeof text,
                  "kivReadOBJ %s on 2 to all threads: peak at most the 1-thread peak + 10%% = %.1f MB", name.c_str(),
                  1.1 * one.peakbytes / MB);
    addGoal(text, peaks, peaks && peak <= 1.1 * one.peakbytes, "%.1f MB", peak / MB);
}

// ---------------------------------------------------------------------------
// Normals, fit, texture coordinates: value[0] the operation's seconds
// ---------------------------------------------------------------------------

// The operation's time; with `readseconds`, also the time of the file's read
// in the same children.
double timedModelTask(const std::string& key, const std::string& path, const std::string& task,
                      const std::function<void(KivModel*)>& prepare, const std::function<void(KivModel*)>& operate,
                      double* readseconds = nullptr) {
    bool comparetoread = readseconds != nullptr;
    if (!selected(key)) return NAN;
    std::vector<ChildResult> runs = repeatInChild(options.repeat, [&](ChildResult& r) {
        double start = now();
        KivModel* model = kivReadOBJ(path.c_str());
        r.value[2] = now() - start;
        if (prepare) prepare(model);
        start = now();
        operate(model);
        r.value[0] = now() - start;
        r.value[1] = model->trianglecount;
        kivDeleteModel(model);
    });
    double seconds = allOk(runs) ? medianOf(runs, 0) : -1;
    char note[200];
    std::snprintf(note, sizeof note, "%s", noteOf(runs));
    // Against the read of the same file in the same processes.
    if (allOk(runs) && comparetoread) {
        *readseconds = medianOf(runs, 2);
        std::snprintf(note, sizeof note, "%.2fx its kivReadOBJ (%.1f ms) in the same processes", seconds / *readseconds,
                      *readseconds * 1e3);
    }
    printRow(baseName(path), fileBytes(path), task, seconds, -1, -1, -1, allOk(runs) ? runs[0].value[1] : -1, note);
    return allOk(runs) ? seconds : NAN;
}

void normals(KivModel* model) {
    kivFacetNormals(model);
    kivVertexNormals(model, 90);
}

// ---------------------------------------------------------------------------
// The writer against a plain fprintf writer of the same bytes
// ---------------------------------------------------------------------------

// The comment block kivWriteOBJ opens its file with: everything before the
// first empty line. Its author lines are the library's own text, so the plain
// writer copies the block; every other byte it produces itself.
std::string headerOf(const std::string& path) {
    std::string text;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return text;
    char buffer[4096];
    size_t n = std::fread(buffer, 1, sizeof buffer, file);
    std::fclose(file);
    text.assign(buffer, n);
    size_t end = text.find("\n\n");
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// The writer's output for KIV_NONE, or KIV_SMOOTH with KIV_TEXTURE, as plain
// fprintf calls.
void plainWriteOBJ(const KivModel* m, const char* filename, unsigned mode, const std::string& header) {
    FILE* file = std::fopen(filename, "w");
    if (!file) return;
    std::fputs(header.c_str(), file);
    std::fprintf(file, "\n# %d vertices\n", int(m->vertexcount));
    for (unsigned k = 1; k <= m->vertexcount; ++k)
        std::fprintf(file, "v %f %f %f\n", m->vertices[3 * k], m->vertices[3 * k + 1], m->vertices[3 * k + 2]);
    if (mode & KIV_SMOOTH) {
        std::fprintf(file, "\n# %d normals\n", int(m->normalcount));
        for (unsigned k = 1; k <= m->normalcount; ++k)
            std::fprintf(file, "vn %f %f %f\n", m->normals[3 * k], m->normals[3 * k + 1], m->normals[3 * k + 2]);
    }
    if (mode & KIV_TEXTURE) {
        std::fprintf(file, "\n# %d texcoords\n", int(m->texcoordcount));
        for (unsigned k = 1; k <= m->texcoordcount; ++k)
            std::fprintf(file, "vt %f %f\n", m->texcoords[2 * k], m->texcoords[2 * k + 1]);
    }
    std::fprintf(file, "\n# %d groups\n# %d faces (triangles)\n\n", int(m->groupcount), int(m->trianglecount));
    for (const KivGroup* g = m->groups; g; g = g->next) {
        std::fprintf(file, "g %s\n", g->name);
        for (unsigned i = 0; i < g->trianglecount; ++i) {
            const KivTriangle& t = m->triangles[g->triangles[i]];
            if ((mode & KIV_SMOOTH) && (mode & KIV_TEXTURE))
                std::fprintf(file, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", int(t.vertexindices[0]), int(t.texcoordindices[0]),
                             int(t.normalindices[0]), int(t.vertexindices[1]), int(t.texcoordindices[1]),
                             int(t.normalindices[1]), int(t.vertexindices[2]), int(t.texcoordindices[2]),
                             int(t.normalindices[2]));
            else
                std::fprintf(file, "f %d %d %d\n", int(t.vertexindices[0]), int(t.vertexindices[1]),
                             int(t.vertexindices[2]));
        }
        std::fprintf(file, "\n");
    }
    std::fclose(file);
}

// Byte offset of the first difference of two files, or -1 when they agree.
long firstDifference(const std::string& a, const std::string& b) {
    FILE* fa = std::fopen(a.c_str(), "rb");
    FILE* fb = std::fopen(b.c_str(), "rb");
    long offset = 0, found = fa && fb ? -1 : 0;
    static char ba[1 << 16], bb[1 << 16];
    while (found < 0) {
        size_t na = std::fread(ba, 1, sizeof ba, fa), nb = std::fread(bb, 1, sizeof bb, fb);
        size_t n = std::min(na, nb);
        for (size_t i = 0; i < n && found < 0; ++i)
            if (ba[i] != bb[i]) found = offset + long(i);
        if (found < 0 && na != nb) found = offset + long(n);
        if (na == 0 || nb == 0) break;
        offset += long(n);
    }
    if (fa) std::fclose(fa);
    if (fb) std::fclose(fb);
    return found;
}

// value[0] kivWriteOBJ seconds, value[1] plain writer seconds, value[2] bytes
// written, value[3] first differing byte (-1 none).
void writeBenchmark(const std::string& path, unsigned mode, const char* modename, const std::string& workdir) {
    if (!selected("write")) return;
    std::string name = baseName(path);
    std::string kivout = workdir + "/written_kiv_" + name, plainout = workdir + "/written_plain_" + name;
    std::vector<ChildResult> runs = repeatInChild(options.repeat, [&](ChildResult& r) {
        KivModel* model = kivReadOBJ(path.c_str());
        double start = now();
        kivWriteOBJ(model, kivout.c_str(), mode);
        r.value[0] = now() - start;
        std::string header = headerOf(kivout);
        start = now();
        plainWriteOBJ(model, plainout.c_str(), mode, header);
        r.value[1] = now() - start;
        r.value[2] = fileBytes(kivout);
        r.value[3] = double(firstDifference(kivout, plainout));
        r.value[4] = model->trianglecount;
        kivDeleteModel(model);
    });
    unlink(kivout.c_str());
    unlink(plainout.c_str());
    bool ok = allOk(runs);
    double kiv = ok ? medianOf(runs, 0) : -1, plain = ok ? medianOf(runs, 1) : -1;
    double written = ok ? runs[0].value[2] : -1;
    bool identical = ok;
    long difference = -1;
    for (const ChildResult& r : runs)
        if (r.ok && r.value[3] >= 0) identical = false, difference = long(r.value[3]);
    char note[200];
    if (!ok)
        std::snprintf(note, sizeof note, "%s", noteOf(runs));
    else if (identical)
        std::snprintf(note, sizeof note, "%s, identical bytes", modename);
    else
        std::snprintf(note, sizeof note, "%s, DIFFERENT bytes from offset %ld", modename, difference);
    double triangles = ok ? runs[0].value[4] : -1;
    printRow(name, fileBytes(path), "kivWriteOBJ", kiv, written, kiv, -1, triangles, note);
    printRow(name, fileBytes(path), "fprintf(\"%f\") writer", plain, written, kiv, -1, triangles, "");
    addGoal("kivWriteOBJ " + name + " (" + modename + "): at least 5x the fprintf writer, identical bytes", ok,
            ok && identical && plain >= 5 * kiv, identical ? "%.2fx" : "%.2fx, bytes differ", plain / kiv);
}

// ---------------------------------------------------------------------------
// Welding against the plain definition
// ---------------------------------------------------------------------------

KivModel* newModel(const std::vector<float>& positions) {
    KivModel* m = static_cast<KivModel*>(std::calloc(1, sizeof(KivModel)));
    m->sourcepath = static_cast<char*>(std::malloc(5));
    std::memcpy(m->sourcepath, "weld", 5);
    m->vertexcount = unsigned(positions.size() / 3);
    m->vertices = static_cast<float*>(std::calloc(3 * (m->vertexcount + 1), sizeof(float)));
    std::memcpy(m->vertices + 3, positions.data(), positions.size() * sizeof(float));
    // One triangle for every three vertices, in order.
    m->trianglecount = m->vertexcount / 3;
    m->triangles = static_cast<KivTriangle*>(std::calloc(m->trianglecount, sizeof(KivTriangle)));
    for (unsigned t = 0; t < m->trianglecount; ++t)
        for (unsigned k = 0; k < 3; ++k) m->triangles[t].vertexindices[k] = 3 * t + k + 1;
    return m;
}

// The definition as written: each vector against every distinct vector
// collected before it, the lowest-numbered match winning. Fills `distinct`
// (x, y, z each) and the 1-based number of every input vector.
void plainUnique(const std::vector<float>& positions, float epsilon, std::vector<float>& distinct,
                 std::vector<unsigned>& numbers) {
    size_t n = positions.size() / 3;
    distinct.clear();
    numbers.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const float* v = &positions[3 * i];
        size_t j = 0, count = distinct.size() / 3;
        for (; j < count; ++j) {
            const float* d = &distinct[3 * j];
            if (std::fabs(v[0] - d[0]) < epsilon && std::fabs(v[1] - d[1]) < epsilon &&
                std::fabs(v[2] - d[2]) < epsilon)
                break;
        }
        if (j == count) distinct.insert(distinct.end(), v, v + 3);
        numbers[i] = unsigned(j + 1);
    }
}

// Whether the welded model holds exactly `distinct` as its vertices and every
// corner names the number of its old vertex.
bool sameWeld(const KivModel* m, const std::vector<float>& distinct, const std::vector<unsigned>& numbers) {
    if (m->vertexcount != distinct.size() / 3) return false;
    if (std::memcmp(m->vertices + 3, distinct.data(), distinct.size() * sizeof(float)) != 0) return false;
    for (unsigned t = 0; t < m->trianglecount; ++t)
        for (unsigned k = 0; k < 3; ++k)
            if (m->triangles[t].vertexindices[k] != numbers[3 * t + k]) return false;
    return true;
}

// A mix that tests the definition's corners: uniform points closer than the
// tolerance to several representatives (so order and non-transitivity
// decide), lattice points exactly one tolerance apart (not merged: the test
// is strict) and near copies of earlier points.
std::vector<float> trickyPositions(size_t n, float epsilon) {
    std::mt19937 random(20261221);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> positions;
    for (size_t i = 0; i < n; ++i) {
        size_t kind = i % 10;
        if (kind < 4 || i < 10) {
            for (int a = 0; a < 3; ++a) positions.push_back(unit(random));
        } else if (kind < 7) {
            for (int a = 0; a < 3; ++a) positions.push_back(epsilon * float(int(unit(random) * 16)));
        } else {
            size_t from = size_t(unit(random) * float(i)) % i;
            for (int a = 0; a < 3; ++a)
                positions.push_back(positions[3 * from + a] + (unit(random) - 0.5f) * 1.8f * epsilon);
        }
    }
    return positions;
}

// The large case: every distinct point of a lattice (spacing far above the
// tolerance) six times, in shuffled order, so the plain definition's result
// is known without the scan: the points in order of first appearance. The
// copies are exact, or each within half the tolerance of the others.
void largeWeld(bool jittered, bool smallsame) {
    size_t distinctcount = std::max<size_t>(100, size_t(500000 * options.scale));
    size_t large = 6 * distinctcount;
    const float epsilon = 1e-3f, spacing = 1e-2f;
    std::vector<ChildResult> runs = repeatInChild(options.repeat, [&](ChildResult& r) {
        std::mt19937 random(42);
        std::vector<unsigned> ids(large);
        for (size_t i = 0; i < large; ++i) ids[i] = unsigned(i % distinctcount);
        std::shuffle(ids.begin(), ids.end(), random);
        std::uniform_real_distribution<float> jitter(-0.25f * epsilon, 0.25f * epsilon);
        std::vector<float> positions(3 * large), distinct;
        std::vector<unsigned> first(distinctcount, 0), numbers(large);
        unsigned side = unsigned(std::ceil(std::cbrt(double(distinctcount))));
        for (size_t i = 0; i < large; ++i) {
            unsigned id = ids[i];
            float lattice[3] = {spacing * float(id % side), spacing * float(id / side % side),
                                spacing * float(id / side / side)};
            for (int a = 0; a < 3; ++a) positions[3 * i + a] = lattice[a] + (jittered ? jitter(random) : 0.0f);
            if (first[id] == 0) {
                distinct.insert(distinct.end(), &positions[3 * i], &positions[3 * i] + 3);
                first[id] = unsigned(distinct.size() / 3);
            }
            numbers[i] = first[id];
        }
        KivModel* model = newModel(positions);
        double start = now();
        kivWeldVertices(model, epsilon);
        r.value[0] = now() - start;
        r.value[1] = sameWeld(model, distinct, numbers) ? 1 : 0;
        kivDeleteModel(model);
    });
    bool ok = allOk(runs);
    bool same = ok;
    for (const ChildResult& r : runs) same = same && r.value[1] == 1;
    double seconds = ok ? medianOf(runs, 0) : -1;
    char input[64], note[200];
    std::snprintf(input, sizeof input, "weld %zu", large);
    const char* copies = jittered ? "copies within eps/2" : "exact copies";
    if (ok)
        std::snprintf(note, sizeof note, "%zu distinct, %s, shuffled: %s", distinctcount, copies,
                      same ? "identical to the definition" : "DIFFERENT from the definition");
    else
        std::snprintf(note, sizeof note, "%s", noteOf(runs));
    printRow(input, -1, "kivWeldVertices", seconds, -1, -1, -1, double(large / 3), note);
    char text[160];
    std::snprintf(text, sizeof text, "kivWeldVertices %zu vertices, %zu distinct (%s): under 0.5 s, identical", large,
                  distinctcount, copies);
    addGoal(text, ok, ok && same && smallsame && seconds < 0.5, same && smallsame ? "%.3f s" : "%.3f s, results differ",
            seconds);
}

void weldBenchmark() {
    if (!selected("weld")) return;
    // Plain definition and kivWeldVertices on a size the quadratic scan finishes.
    size_t small = std::max<size_t>(300, size_t(30000 * std::min(1.0, options.scale * 10)) / 3 * 3);
    const float smallepsilon = 0.03125f;
    std::vector<ChildResult> runs = repeatInChild(options.repeat, [&](ChildResult& r) {
        std::vector<float> positions = trickyPositions(small, smallepsilon);
        std::vector<float> distinct;
        std::vector<unsigned> numbers;
        double start = now();
        plainUnique(positions, smallepsilon, distinct, numbers);
        r.value[1] = now() - start;
        KivModel* model = newModel(positions);
        start = now();
        kivWeldVertices(model, smallepsilon);
        r.value[0] = now() - start;
        r.value[2] = sameWeld(model, distinct, numbers) ? 1 : 0;
        r.value[3] = double(distinct.size() / 3);
        kivDeleteModel(model);
    });
    bool ok = allOk(runs);
    bool smallsame = ok;
    for (const ChildResult& r : runs) smallsame = smallsame && r.value[2] == 1;
    char input[64], note[200];
    std::snprintf(input, sizeof input, "weld %zu", small);
    double kivsmall = ok ? medianOf(runs, 0) : -1;
    if (ok)
        std::snprintf(note, sizeof note, "%zu vertices, %.0f distinct: %s", small, runs[0].value[3],
                      smallsame ? "identical to the plain scan" : "DIFFERENT from the plain scan");
    else
        std::snprintf(note, sizeof note, "%s", noteOf(runs));
    printRow(input, -1, "kivWeldVertices", kivsmall, -1, kivsmall, -1, -1, note);
    printRow(input, -1, "plain quadratic scan", ok ? medianOf(runs, 1) : -1, -1, kivsmall, -1, -1, "");

    for (bool jittered : {false, true}) largeWeld(jittered, smallsame);
}

// ---------------------------------------------------------------------------
// The application's start-up work on its first model
// ---------------------------------------------------------------------------

void startupBenchmark(const std::string& path) {
    if (!selected("startup") || !fileExists(path)) return;
    std::vector<ChildResult> runs = repeatInChild(options.repeat, [&](ChildResult& r) {
        double t0 = now();
        KivModel* model = kivReadOBJ(path.c_str());
        double t1 = now();
        kivFitToUnitCube(model);
        double t2 = now();
        kivFacetNormals(model);
        double t3 = now();
        kivVertexNormals(model, 90);
        double t4 = now();
        r.value[0] = t4 - t0;
        r.value[1] = t1 - t0;
        r.value[2] = t2 - t1;
        r.value[3] = t3 - t2;
        r.value[4] = t4 - t3;
        r.value[5] = model->trianglecount;
        kivDeleteModel(model);
    });
    bool ok = allOk(runs);
    char note[200];
    if (ok)
        std::snprintf(note, sizeof note, "read %.2f, fit %.2f, facet %.2f, vertex normals %.2f ms",
                      medianOf(runs, 1) * 1e3, medianOf(runs, 2) * 1e3, medianOf(runs, 3) * 1e3,
                      medianOf(runs, 4) * 1e3);
    else
        std::snprintf(note, sizeof note, "%s", noteOf(runs));
    printRow(baseName(path), fileBytes(path), "start-up: read+fit+normals", ok ? medianOf(runs, 0) : -1, -1, -1,
             maxPeak(runs), ok ? runs[0].value[5] : -1, note);
}

std::vector<std::string> objFilesIn(const std::string& dir) {
    std::vector<std::string> files;
    DIR* d = opendir(dir.c_str());
    if (!d) return files;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".obj") == 0) files.push_back(dir + "/" + name);
    }
    closedir(d);
    std::sort(files.begin(), files.end());
    return files;
}

bool parseOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasvalue = i + 1 < argc;
        if (arg == "--inputs" && hasvalue)
            options.inputs = argv[++i];
        else if (arg == "--models" && hasvalue)
            options.models = argv[++i];
        else if (arg == "--repeat" && hasvalue)
            options.repeat = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--scale" && hasvalue)
            options.scale = std::atof(argv[++i]);
        else if (arg == "--log" && hasvalue)
            options.log = argv[++i];
        else if (arg == "--prime" && hasvalue)
            options.primemb = std::max(0.0, std::atof(argv[++i]));
        else if (arg == "--cpu" && hasvalue)
            options.cpu = std::atoi(argv[++i]);
        else if (arg == "--only" && hasvalue) {
            std::string list = argv[++i];
            size_t start = 0;
            while (start <= list.size()) {
                size_t comma = list.find(',', start);
                if (comma == std::string::npos) comma = list.size();
                if (comma > start) options.only.push_back(list.substr(start, comma - start));
                start = comma + 1;
            }
        } else
            return false;
    }
    return !options.inputs.empty() && options.scale > 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!parseOptions(argc, argv)) {
        std::fprintf(stderr,
                     "usage: bench_suite --inputs DIR [--models DIR] [--repeat N] [--scale F] [--only KEY,...] "
                     "[--log FILE] [--prime MB] [--cpu N]\n");
        return 2;
    }
    std::string torus = options.inputs + "/torus_vtn.obj", quads = options.inputs + "/quads_v.obj";
    std::string scene = options.inputs + "/scene.obj", libraries = options.inputs + "/libraries.obj";
    std::string exported = options.inputs + "/scene_export.obj";
    for (const std::string& path : {torus, quads, scene, exported, libraries})
        if (!fileExists(path)) {
            std::fprintf(stderr, "bench_suite: missing input \"%s\" (make it with make_bench_inputs)\n", path.c_str());
            return 2;
        }
    if (options.log.empty()) options.log = options.inputs + "/bench_suite.log";
    logFd = open(options.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    // One-thread measurements on one CPU of the set the suite was started on
    // (the last, unless --cpu names another), the suite itself with them;
    // the thread rows on the whole set.
    if (sched_getaffinity(0, sizeof runCpus, &runCpus) != 0) {
        CPU_ZERO(&runCpus);
        CPU_SET(0, &runCpus);
    }
    runCpuCount = CPU_COUNT(&runCpus);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &runCpus)) pinnedCpu = cpu;
    if (options.cpu >= 0 && options.cpu < CPU_SETSIZE && CPU_ISSET(options.cpu, &runCpus)) pinnedCpu = options.cpu;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(pinnedCpu, &one);
    sched_setaffinity(0, sizeof one, &one);
    primeBytes = size_t(options.primemb * 1048576.0);

    std::printf(
        "kiv benchmark suite: medians of %d runs, each in its own process; peak = growth of the\n"
        "process's resident size while the task ran; x kiv = time / kiv's time on the same work;\n"
        "one thread on CPU %d, thread rows on CPUs %s; %.0f MB of memory touched and released\n"
        "before each process; messages of the children in %s\n\n",
        options.repeat, pinnedCpu, cpuList(runCpus).c_str(), options.primemb, options.log.c_str());
    printHeader();

    ReadFigures torusfigures = readFile(torus);
    ReadFigures quadsfigures = readFile(quads);
    readFile(scene);
    ReadFigures exportfigures = readFile(exported);
    readFile(libraries);
    // Many groups and many usemtl lines (lookups that must not grow with
    // their number); blank lines on several threads (a text with nowhere to
    // split must not read slower than on one).
    for (const char* input : {"/groups.obj", "/usemtl.obj"})
        if (fileExists(options.inputs + input)) readFile(options.inputs + input);
    if (fileExists(options.inputs + "/blanks.obj")) threadScaling(options.inputs + "/blanks.obj");
    if (!options.models.empty())
        for (const std::string& path : objFilesIn(options.models)) readFile(path);
    std::vector<ThreadRow> torusthreads = threadScaling(torus);
    std::vector<ThreadRow> quadsthreads = threadScaling(quads);
    std::vector<ThreadRow> exportthreads = threadScaling(exported);

    double torusread = NAN, quadsread = NAN;
    double torusnormals =
        timedModelTask("normals", torus, "kivFacetNormals+VertexNormals(90)", nullptr, normals, &torusread);
    double quadsnormals =
        timedModelTask("normals", quads, "kivFacetNormals+VertexNormals(90)", nullptr, normals, &quadsread);
    timedModelTask("fit", torus, "kivFitToUnitCube", nullptr, [](KivModel* m) { kivFitToUnitCube(m); });
    timedModelTask("texcoords", torus, "kivPlanarTexCoords", nullptr, kivPlanarTexCoords);
    timedModelTask("texcoords", torus, "kivSphereMapTexCoords", normals, kivSphereMapTexCoords);
    writeBenchmark(torus, KIV_SMOOTH | KIV_TEXTURE, "KIV_SMOOTH|KIV_TEXTURE", options.inputs);
    writeBenchmark(quads, KIV_NONE, "KIV_NONE", options.inputs);
    weldBenchmark();
    if (!options.models.empty()) startupBenchmark(options.models + "/woman.obj");

    for (const std::string& path : {torus, quads}) {
        std::string name = baseName(path);
        const ReadFigures& figures = path == torus ? torusfigures : quadsfigures;
        if (selected("read/kiv/" + name) || selected("read/raw/" + name) || selected("read/tinyobjloader/" + name))
            readGoals(name, figures, fileBytes(path));
    }
    if (selected("scaling/" + baseName(torus))) threadGoals(baseName(torus), torusthreads, torusfigures.raw, true);
    if (selected("read/kiv/" + baseName(exported)) || selected("read/fast_obj/" + baseName(exported))) {
        bool both = !std::isnan(exportfigures.kiv.seconds) && !std::isnan(exportfigures.fastobj.seconds);
        addGoal("kivReadOBJ " + baseName(exported) + ": at most 0.9x fast_obj's time", both,
                both && exportfigures.kiv.seconds <= 0.9 * exportfigures.fastobj.seconds, "%.2fx",
                exportfigures.kiv.seconds / exportfigures.fastobj.seconds, both ? "" : "fast_obj not built");
    }
    if (selected("scaling/" + baseName(quads))) threadGoals(baseName(quads), quadsthreads, quadsfigures.raw, false);
    if (selected("scaling/" + baseName(exported)))
        threadGoals(baseName(exported), exportthreads, exportfigures.raw, true);
    if (selected("normals")) {
        addGoal("normals of torus_vtn.obj no slower than kivReadOBJ of the file",
                !std::isnan(torusnormals) && !std::isnan(torusread), torusnormals <= torusread, "%.2fx the read",
                torusnormals / torusread);
        addGoal("normals of quads_v.obj no slower than kivReadOBJ of the file",
                !std::isnan(quadsnormals) && !std::isnan(quadsread), quadsnormals <= quadsread, "%.2fx the read",
                quadsnormals / quadsread);
    }
    printGoals();
    if (logFd >= 0) close(logFd);
    return 0;
}
