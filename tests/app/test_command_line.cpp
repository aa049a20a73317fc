// The program's own command line, and where a model file is read from.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "host_system.h"
#include "model_files.h"

namespace {

// Builds an argument array shaped like main's: a program name in front and a null pointer behind,
// which the count leaves out, so {"my.obj"} gives three entries and a count of 2. The array is
// gone when this returns, while the callers' string literals live on, so a result may point at the
// strings but not into the array.
CommandLine read(std::vector<const char*> arguments) {
    std::vector<char*> argv = {const_cast<char*>("tarnowel")};
    for (const char* argument : arguments) argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    return readCommandLine(static_cast<int>(argv.size()) - 1, argv.data());
}

TEST(CommandLine, ReadsAModelFileHelpAndWrongLines) {
    struct Case {
        std::vector<const char*> arguments;
        CommandLineAction action;
        const char* model;
        const char* problem;
        // Tells a second model file from an unknown option, as both are wrong lines with a problem
        // text.
        bool tooMany;
    };
    const Case cases[] = {
        {{}, COMMAND_LINE_RUN, nullptr, nullptr, false},
        {{"my.obj"}, COMMAND_LINE_RUN, "my.obj", nullptr, false},
        {{"../models/My Model.obj"}, COMMAND_LINE_RUN, "../models/My Model.obj", nullptr, false},
        {{"-"}, COMMAND_LINE_RUN, "-", nullptr, false},
        {{"--", "-dash.obj"}, COMMAND_LINE_RUN, "-dash.obj", nullptr, false},
        {{"--help"}, COMMAND_LINE_HELP, nullptr, nullptr, false},
        {{"-h"}, COMMAND_LINE_HELP, nullptr, nullptr, false},
        {{"my.obj", "--help"}, COMMAND_LINE_HELP, nullptr, nullptr, false},
        {{"--bogus", "--help"}, COMMAND_LINE_HELP, nullptr, nullptr, false},
        {{"--", "--help"}, COMMAND_LINE_RUN, "--help", nullptr, false},
        {{"-x"}, COMMAND_LINE_WRONG, nullptr, "-x", false},
        {{"--bogus", "my.obj"}, COMMAND_LINE_WRONG, nullptr, "--bogus", false},
        {{"my.obj", "-display"}, COMMAND_LINE_WRONG, nullptr, "-display", false},
        {{"a.obj", "b.obj"}, COMMAND_LINE_WRONG, nullptr, "b.obj", true},
        {{"a.obj", "b.obj", "-x"}, COMMAND_LINE_WRONG, nullptr, "b.obj", true},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const char* argument : c.arguments) trace += std::string(" '") + argument + "'";
        SCOPED_TRACE(trace);
        const CommandLine line = read(c.arguments);
        EXPECT_EQ(line.action, c.action);
        // EXPECT_STREQ takes null pointers and finds null equal only to null, so a row with
        // nullptr demands that the field was left unset.
        EXPECT_STREQ(line.modelPath, c.model);
        EXPECT_STREQ(line.problem, c.problem);
        if (c.action == COMMAND_LINE_WRONG) {
            EXPECT_EQ(line.tooMany, c.tooMany);
        }
    }
}

// Runs a print function on a temporary file and returns what it wrote. The lambdas passed here
// capture nothing, which lets them convert to the plain function pointer.
std::string printed(void (*print)(std::FILE*, const CommandLine&), const CommandLine& line) {
    std::FILE* stream = std::tmpfile();
    print(stream, line);
    // The position after printing is the number of bytes written, so it must be taken before the
    // rewind.
    std::string text(static_cast<size_t>(std::ftell(stream)), '\0');
    std::rewind(stream);
    text.resize(std::fread(&text[0], 1, text.size(), stream));
    std::fclose(stream);
    return text;
}

TEST(CommandLine, UsageAndProblemLines) {
    const std::string usage = printed([](std::FILE* stream, const CommandLine&) { printUsage(stream); }, {});
    EXPECT_EQ(usage.substr(0, usage.find('\n') + 1), "Usage: tarnowel [MODEL.obj]\n");
    EXPECT_EQ(usage.back(), '\n');
    EXPECT_NE(usage.find("--help"), std::string::npos);

    // Swaps the arguments into the order that printed calls with.
    auto problem = [](std::FILE* stream, const CommandLine& line) { printCommandLineProblem(line, stream); };
    EXPECT_EQ(printed(problem, read({"-x"})), "tarnowel: unknown option '-x'\n" + usage);
    EXPECT_EQ(printed(problem, read({"a.obj", "b.obj"})),
              "tarnowel: one model file at most: 'b.obj' is a second\n" + usage);
}

TEST(CommandLine, ModelLabelIsTheFilesName) {
    EXPECT_STREQ(modelFileLabel("my.obj"), "my.obj");
    EXPECT_STREQ(modelFileLabel("models/sub/My Model.obj"), "My Model.obj");
    EXPECT_STREQ(modelFileLabel("/abs/x.obj"), "x.obj");
    EXPECT_STREQ(modelFileLabel("odd/"), "odd/") << "no name to take: the path as given";
}

// A scratch directory holding a working directory and an installed models
// directory; the test runs in the working one.
struct ModelPlaces {
    std::string root, work, installed, previous;
    ModelPlaces() {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
        char pattern[] = "/tmp/tarnowel-places-XXXXXX";
        root = mkdtemp(pattern);
        work = root + "/work";
        installed = root + "/share/tarnowel/models";
        // mkdir creates one level at a time, so each parent comes before its child.
        mkdir(work.c_str(), 0700);
        mkdir((root + "/share").c_str(), 0700);
        mkdir((root + "/share/tarnowel").c_str(), 0700);
        mkdir(installed.c_str(), 0700);
        char cwd[PATH_MAX];
        previous = getcwd(cwd, sizeof cwd) ? cwd : ".";
        EXPECT_EQ(chdir(work.c_str()), 0);
    }
    // The installed directory and the working directory belong to the whole process, so both are
    // put back for later tests. The scratch tree is left before it is removed.
    ~ModelPlaces() {
        setInstalledModelsDirectory("");
        if (chdir(previous.c_str()) != 0) {
        }
        std::system(("rm -rf '" + root + "'").c_str());
    }
};

TEST(ModelFiles, WorkingDirectoryFirstThenTheInstalledModels) {
    ModelPlaces places;
    // The temporary stream closes at the end of its statement, so the file is complete before any
    // lookup.
    std::ofstream(places.work + "/both.obj") << "v 0 0 0\n";
    std::ofstream(places.installed + "/both.obj") << "v 0 0 0\n";
    std::ofstream(places.installed + "/installed.obj") << "v 0 0 0\n";

    setInstalledModelsDirectory(places.installed);
    // The file exists in both places; the bare name coming back shows that the working directory
    // won.
    EXPECT_EQ(builtInModelPath("both.obj"), "both.obj");
    EXPECT_EQ(builtInModelPath("installed.obj"), places.installed + "/installed.obj");
    EXPECT_EQ(builtInModelPath("nowhere.obj"), "nowhere.obj") << "the reader's message names the file as it is known";

    setInstalledModelsDirectory("");
    EXPECT_EQ(builtInModelPath("installed.obj"), "installed.obj");
}

// The installed models are looked for beside the executable's own directory,
// whatever directory the program was started from and under whatever name.
TEST(ModelFiles, InstalledModelsAreFoundFromTheExecutable) {
    // The path given leads to no real program, so a directory taken from it would fail the stat of
    // app_tests below.
    const std::string directory = executableDirectory("elsewhere/renamed");
    struct stat self {
    }, found{};
    ASSERT_EQ(stat("/proc/self/exe", &self), 0);
    ASSERT_EQ(stat((directory + "/app_tests").c_str(), &found), 0) << directory;
    // An inode number is unique only within one device, so both numbers must match to prove that
    // the two paths reach the same file.
    EXPECT_EQ(self.st_ino, found.st_ino);
    EXPECT_EQ(self.st_dev, found.st_dev);

    locateInstalledModels("elsewhere/renamed");
    // The path is joined as text, so the ".." stays in it.
    EXPECT_EQ(installedModelsDirectory(), directory + "/../share/tarnowel/models");
    setInstalledModelsDirectory("");
}

}  // namespace
