// Stands in, on Windows, for the test files that need POSIX alone, so that
// the summary of the tests run there names them and says why they did not.
#include <gtest/gtest.h>

TEST(KivtoolReplacing, NeedsPOSIX) {
    GTEST_SKIP() << "tests/kivtool/test_replacing.cpp needs FIFOs, device nodes, hard links, fork and signals";
}
