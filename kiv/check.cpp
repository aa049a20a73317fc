/*
 * Reports a failed KIV_REQUIRE on standard error with its place and expression, then aborts.
 */
#include "check.h"

#include <cstdio>
#include <cstdlib>

void kivPreconditionFailed(const char* expression, const char* function, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: %s: precondition `%s' failed.\n", file, line, function, expression);
    std::fflush(stderr);
    std::abort();
}
