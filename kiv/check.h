// Precondition checks of the library's entry points. Unlike assert they stay
// on in every build type: a caller's mistake ends the process with a
// diagnostic that names the failed expression.
#ifndef KIV_CHECK_H
#define KIV_CHECK_H

[[noreturn]] void kivPreconditionFailed(const char* expression, const char* function, const char* file, int line);

#define KIV_REQUIRE(expression) \
    ((expression) ? (void)0 : kivPreconditionFailed(#expression, __func__, __FILE__, __LINE__))

#endif
