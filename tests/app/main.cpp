// The application tests' entry point. Listing the tests needs no display: the
// program's windows are only created by the first test that calls startApp.
// CTest runs each test in a process of its own in the models directory; run
// by hand, the tests move there too.
#include <gtest/gtest.h>
#include <unistd.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
#ifdef TARNOWEL_MODELS_DIR
    if (chdir(TARNOWEL_MODELS_DIR) != 0) {
        // Left in the working directory; tests that need the models will say so.
    }
#endif
    return RUN_ALL_TESTS();
}
