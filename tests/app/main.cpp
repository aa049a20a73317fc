// The application tests' entry point. Listing the tests needs no display: the
// program's windows are only created by the first test that calls startApp.
// CTest runs each test in a process of its own in the models directory; run
// by hand, the tests move there too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
#ifdef TARNOWEL_MODELS_DIR
    if (chdir(TARNOWEL_MODELS_DIR) != 0) {
        // Left in the working directory; tests that need the models will say so.
    }
#endif
    const int result = RUN_ALL_TESTS();
    // GLUT's exit-time teardown of the windows belongs to no test, and
    // Mesa's software driver can take long over it: leave without it.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(result);
}
