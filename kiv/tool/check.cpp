// kivtool check: reads every file with the non-exiting reader and says for
// each whether it reads, going on past the bad ones.
#include <cstdio>

#include "kivtool.h"

int runCheck(const std::vector<std::string>& files) {
    int status = STATUS_DONE;
    for (const std::string& file : files) {
        KivError error{};
        KivModel* model = readModel(file, &error);
        if (model) {
            std::printf("%s: ok (%u triangles)\n", file.c_str(), model->trianglecount);
            kivDeleteModel(model);
        } else {
            std::printf("%s: %s\n", file.c_str(), messageLine(error).c_str());
            status = STATUS_FILE_FAILED;
        }
        std::fflush(stdout);
    }
    return status;
}
