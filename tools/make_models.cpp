// make_models DIRECTORY: writes the eight OBJ models the application shows,
// each with its MTL library, into DIRECTORY.
#include <cstdio>
#include <string>

#include "models/models.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_models DIRECTORY\n");
        return 2;
    }
    std::string directory = argv[1];
    if (directory.empty() || directory.back() != '/') directory += '/';
    bool (*const writers[])(const std::string&) = {writeWoman,  writeDwarf, writeStreetlight, writeBottle,
                                                   writeWizard, writeChair, writeSoccerball,  writeBook};
    bool ok = true;
    for (auto writer : writers) ok = writer(directory) && ok;
    return ok ? 0 : 1;
}
