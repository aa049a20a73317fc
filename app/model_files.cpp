/*
 * Finds a built-in model's path by trial opening; the directory kept here is consulted at each
 * lookup, so it must be set before the first model is read.
 */
#include "model_files.h"

#include <cstdio>

#include "host_system.h"

#ifndef TARNOWEL_MODELS_FROM_BIN
#define TARNOWEL_MODELS_FROM_BIN "../share/tarnowel/models"
#endif

namespace {

std::string modelsDirectory;

bool readable(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

}  // namespace

void locateInstalledModels(const char* argv0) {
    const std::string bin = executableDirectory(argv0);
    // An unknown executable directory gives an empty string, which turns the installed lookup off;
    // joining anyway would start the path at the separator.
    modelsDirectory = bin.empty() ? std::string() : bin + pathSeparator() + TARNOWEL_MODELS_FROM_BIN;
}

void setInstalledModelsDirectory(const std::string& directory) { modelsDirectory = directory; }

const std::string& installedModelsDirectory() { return modelsDirectory; }

std::string builtInModelPath(const char* file) {
    if (readable(file) || modelsDirectory.empty()) return file;
    const std::string installed = modelsDirectory + pathSeparator() + file;
    return readable(installed) ? installed : file;
}
