/*
 * Reports a failed KIV_REQUIRE on the error stream and then aborts, so control never returns to
 * the entry point that was misused.
 */
#include "check.h"

#include <cstdlib>

#include "kiv/kiv.h"
#include "message.h"

void kivPreconditionFailed(const char* expression, const char* function, const char* file, int line) {
    kiv::internal::sendMessage(KIV_FAILURE, kiv::internal::STREAM_ERROR, "%s:%d: %s: precondition `%s' failed.\n", file,
                               line, function, expression);
    std::abort();
}
