// kivtool check: reads every file with the non-exiting reader and says for
// each whether it holds a model, going on past the bad ones. A file that
// reads but holds no triangle (an image, an empty or UTF-16 text, lines or
// points only) holds no model and fails.
#include <cstdio>

#include "kivtool.h"

int runCheck(const std::vector<std::string>& files) {
    int status = STATUS_DONE;
    for (const std::string& file : files) {
        KivError error{};
        KivModel* model = readModel(file, &error);
        if (model && model->trianglecount > 0) {
            std::printf("%s: ok (%u triangles)\n", file.c_str(), model->trianglecount);
        } else if (model) {
            std::printf("%s: no triangles\n", file.c_str());
            status = STATUS_FILE_FAILED;
        } else {
            std::printf("%s\n", placedMessage(file, error).c_str());
            status = STATUS_FILE_FAILED;
        }
        if (model) kivDeleteModel(model);
        std::fflush(stdout);
    }
    return status;
}
