// The application tests' entry point. Listing the tests needs no display: the
// program's windows are only created by the first test that calls startApp.
// CTest runs each test in a process of its own in the models directory; run
// by hand, the tests move there too.
#include <gtest/gtest.h>
#include <unistd.h>

#include "app_fixture.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
#ifdef TARNOWEL_MODELS_DIR
    if (chdir(TARNOWEL_MODELS_DIR) != 0) {
        // Left in the working directory; tests that need the models will say so.
    }
#endif
    const int result = RUN_ALL_TESTS();
    // Nothing queued is left for GLUT's exit-time teardown of the contexts,
    // which the leak checker of the sanitizer build then follows.
    finishApp();
    return result;
}
