/*
 * Fills failure records and ends the process with one: its message goes to the stream it names,
 * its status becomes the exit status.
 */
#include "error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "kiv/kiv.h"
#include "message.h"

namespace kiv::internal {

void setError(KivError* error, bool tostdout, unsigned int line, const char* format, ...) {
    if (!error) return;
    error->status = 1;
    error->tostdout = tostdout;
    error->line = line;
    va_list arguments;
    va_start(arguments, format);
    int written = std::vsnprintf(error->message, sizeof error->message, format, arguments);
    va_end(arguments);
    // vsnprintf returns the length of the uncut text, so a result of the buffer's size or more
    // means the end was lost.
    if (written >= static_cast<int>(sizeof error->message)) {
        error->message[sizeof error->message - 2] = '\n';
        error->message[sizeof error->message - 1] = '\0';
    }
}

void exitWith(const KivError& error) {
    sendExitingFailure(error.tostdout ? STREAM_OUTPUT : STREAM_ERROR, error.message);
    std::exit(error.status);
}

}  // namespace kiv::internal
