// kivtool check: reads every file with the non-exiting reader and says for
// each whether it holds a model, going on past the bad ones. A file that
// reads but holds no triangle (an image, an empty or UTF-16 text, lines or
// points only) holds no model and fails.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "kivtool.h"

namespace {

// What the parser fills in and runCheck hands on: one command line, one run.
std::vector<std::string> parsed;

// ", 2 warnings" after a file's verdict when the library said anything about
// it; the messages themselves are on standard error, each after the file.
std::string warningCount(unsigned int count) {
    if (count == 0) return std::string();
    return ", " + std::to_string(count) + (count == 1 ? " warning" : " warnings");
}

int checkFiles(const std::vector<std::string>& files) {
    int status = STATUS_DONE;
    for (const std::string& file : files) {
        KivError error{};
        placeMessagesIn(file);
        KivModel* model = readModel(file, &error);
        std::string warnings = warningCount(messagesPlaced());
        if (model && model->trianglecount > 0) {
            std::printf("%s: ok (%u triangles)%s\n", file.c_str(), model->trianglecount, warnings.c_str());
        } else if (model) {
            std::printf("%s: no triangles%s\n", file.c_str(), warnings.c_str());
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

}  // namespace

void addCheckOptions(CLI::App* command) { command->add_option("FILE", parsed, "OBJ files")->required(); }

int runCheck() { return checkFiles(parsed); }
