// The platform layer's path routines that platform.cpp writes once over each
// system's separators and drives: what kivtool follows links and names its
// scratch with, and where the application looks for its models.
#include <string>

#include <gtest/gtest.h>

#include "kiv/platform.h"

namespace {

using kiv::internal::directoryPart;
using kiv::internal::executableDirectory;
using kiv::internal::isAbsolutePath;

struct PathCase {
    const char* path;
    const char* directory;  // directoryPart: with its separator
    bool absolute;
};

// Cases every system reads alike, then Windows' separators and drives.
const PathCase pathCases[] = {
    {"", "", false},
    {"model.obj", "", false},
    {"/model.obj", "/", true},
    {"/", "/", true},
    {"a/b/model.obj", "a/b/", false},
    {"a/b/", "a/b/", false},
    {"/a//model.obj", "/a//", true},
#ifdef _WIN32
    {"a\\b/model.obj", "a\\b/", false},
    {"\\model.obj", "\\", true},
    {"C:model.obj", "C:", true},
    {"C:\\model.obj", "C:\\", true},
#else
    {"a\\b", "", false},
    {"C:model.obj", "", false},
#endif
};

TEST(PlatformPaths, DirectoryPartAndAbsoluteness) {
    for (const PathCase& c : pathCases) {
        EXPECT_EQ(directoryPart(c.path), c.directory) << c.path;
        EXPECT_EQ(isAbsolutePath(c.path), c.absolute) << c.path;
    }
}

// The running test's own directory, never argv0's, and without the trailing
// separator: the executable is in it.
TEST(PlatformPaths, ExecutableDirectoryIsTheRunningProgramsOwn) {
    const std::string directory = executableDirectory("elsewhere/renamed");
    ASSERT_FALSE(directory.empty());
    EXPECT_NE(directory, "elsewhere");
    EXPECT_FALSE(kiv::internal::isPathSeparator(directory.back()) && directory.size() > 1);
    std::string exe;
    ASSERT_TRUE(kiv::internal::executablePath(&exe));
    EXPECT_EQ(exe.compare(0, directory.size(), directory), 0) << exe;
    EXPECT_TRUE(kiv::internal::isPathSeparator(exe[directory.size()])) << exe;
}

}  // namespace
