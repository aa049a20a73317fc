// Helpers shared by the library tests: temporary directories with real files,
// and small models built in memory the way the reader lays them out.
#ifndef TARNOWEL_TEST_SUPPORT_H
#define TARNOWEL_TEST_SUPPORT_H

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "kiv/kiv.h"

// The few things the tests need from the operating system, the same on every
// system they run on.
#ifdef _WIN32
inline int currentProcess() { return _getpid(); }
const char* const nullDevice = "NUL";
#else
inline int currentProcess() { return static_cast<int>(getpid()); }
const char* const nullDevice = "/dev/null";
#endif

// Sets an environment variable, or removes it when `value` is null.
inline void setEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

// Whether a death test's child ended through abort(): SIGABRT on POSIX,
// exit status 3 on Windows.
inline bool endedByAbort(int status) {
#ifdef _WIN32
    return status == 3;
#else
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT;
#endif
}

// A new directory (its parent must exist); false when it could not be made.
inline bool makeDirectory(const std::string& path) {
    std::error_code error;
    return std::filesystem::create_directory(path, error);
}

// Removes a directory with everything in it, quietly.
inline void removeTree(const std::string& path) {
    std::error_code error;
    std::filesystem::remove_all(path, error);
}

inline bool changeDirectory(const std::string& path) {
    std::error_code error;
    std::filesystem::current_path(path, error);
    return !error;
}

// A fresh directory, /tmp/kiv-test-XXXXXX (on Windows in the user's
// temporary directory, with forward slashes), removed with everything in it
// at the end by the process that made it: a death test's child that ends
// through exit() runs the destructors of statics too, and must not remove
// the parent's.
struct TempDir {
    std::string path;
    int owner;
    TempDir() : owner(currentProcess()) {
#ifdef _WIN32
        std::random_device seed;
        std::mt19937 random(seed() ^ static_cast<unsigned int>(owner));
        std::error_code error;
        const std::filesystem::path base = std::filesystem::temp_directory_path(error);
        do {
            path = (base / ("kiv-test-" + std::to_string(random()))).generic_string();
        } while (!makeDirectory(path));
#else
        char pattern[] = "/tmp/kiv-test-XXXXXX";
        path = mkdtemp(pattern);
#endif
    }
    ~TempDir() {
        if (currentProcess() != owner) return;
        removeTree(path);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(file(name), std::ios::binary) << text;
        return file(name);
    }
};

#ifdef TARNOWEL_MAKE_MODELS
// Runs the model generator into `directory`. Where the tests cannot start
// the generator (a Windows build, whose generator is the build machine's),
// TARNOWEL_MODEL_FILES names a directory of the files it made, copied instead.
inline bool runModelGenerator(const std::string& directory) {
#ifdef TARNOWEL_MODEL_FILES
    std::error_code error;
    std::filesystem::copy(TARNOWEL_MODEL_FILES, directory, error);
    return !error;
#else
    std::string command = std::string("'") + TARNOWEL_MAKE_MODELS + "' '" + directory + "'";
    return std::system(command.c_str()) == 0;
#endif
}

// The eight model files the generator writes, made once per test process.
struct GeneratedModels {
    TempDir dir;
    bool made = runModelGenerator(dir.path);
};

inline const GeneratedModels& generatedModels() {
    static GeneratedModels models;
    return models;
}
#endif

// The names in a directory, sorted: what a failed write must not add to.
inline std::vector<std::string> entriesOf(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline char* copyString(const char* text) {
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

// A model with the given vertices and triangles (1-based vertex indices), all
// in one group "default", no materials, as the reader would return it.
struct Corner3 {
    unsigned int a, b, c;
};
struct Point3 {
    float x, y, z;
};
inline KivModel* makeModel(std::initializer_list<Point3> points, std::initializer_list<Corner3> faces) {
    KivModel* model = static_cast<KivModel*>(std::calloc(1, sizeof(KivModel)));
    model->sourcepath = copyString("memory.obj");
    model->vertexcount = static_cast<unsigned int>(points.size());
    model->vertices = static_cast<float*>(std::calloc(3 * (points.size() + 1), sizeof(float)));
    unsigned int k = 1;
    for (const Point3& p : points) {
        model->vertices[3 * k] = p.x;
        model->vertices[3 * k + 1] = p.y;
        model->vertices[3 * k + 2] = p.z;
        ++k;
    }
    model->trianglecount = static_cast<unsigned int>(faces.size());
    model->triangles = static_cast<KivTriangle*>(std::calloc(faces.size() + 1, sizeof(KivTriangle)));
    KivGroup* group = static_cast<KivGroup*>(std::calloc(1, sizeof(KivGroup)));
    group->name = copyString("default");
    group->triangles = static_cast<unsigned int*>(std::calloc(faces.size() + 1, sizeof(unsigned int)));
    unsigned int t = 0;
    for (const Corner3& f : faces) {
        model->triangles[t].vertexindices[0] = f.a;
        model->triangles[t].vertexindices[1] = f.b;
        model->triangles[t].vertexindices[2] = f.c;
        group->triangles[t] = t;
        ++t;
    }
    group->trianglecount = t;
    model->groups = group;
    model->groupcount = 1;
    return model;
}

#endif
