// Where a built-in model's file is read from: the working directory as it
// is, or else the installed models found from the executable's location.
#ifndef TARNOWEL_MODEL_FILES_H
#define TARNOWEL_MODEL_FILES_H

#include <string>

// Sets the installed models' directory to the one that an install puts
// beside the executable; argv0 is the program's name as started, used where
// the system does not tell where the executable lies.
void locateInstalledModels(const char* argv0);
// Sets the installed models' directory as given (empty: none).
void setInstalledModelsDirectory(const std::string& directory);
const std::string& installedModelsDirectory();

// The path to read a built-in model file from: the name itself when the
// working directory holds it, the file in the installed models' directory
// when only that holds it, else the name itself (whose read then fails with
// the reader's message naming it).
std::string builtInModelPath(const char* file);

#endif
