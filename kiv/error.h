// Failures of the library's operations: one way to word them into a
// KivError, and one way for a public entry point to report one and end the
// process.
#ifndef KIV_ERROR_H
#define KIV_ERROR_H

#include "compiler.h"

struct KivError;

namespace kiv::internal {

// Fills a failure record (which may be null) with status 1 and a message
// formatted like printf, always ending in a line end, also when a long path
// cuts it short.
void setError(KivError* error, bool tostdout, unsigned int line, KIV_FORMAT_STRING const char* format, ...)
    KIV_PRINTF(4, 5);

// Prints the message on the stream it belongs to and ends the process with
// its status. Standard output is flushed first, so that the warnings printed
// before the failure come out before its message.
[[noreturn]] void exitWith(const KivError& error);

}  // namespace kiv::internal

#endif
