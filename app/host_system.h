// What differs between the systems the program runs on. The executable's own
// directory, path separators and console line ends are the library's
// platform layer, named here as the rest of the program calls them; the
// application's own is how the end of a window that another program closed
// or destroyed reaches the program.
#ifndef TARNOWEL_HOST_SYSTEM_H
#define TARNOWEL_HOST_SYSTEM_H

#include "kiv/platform.h"

// The directory that holds the running executable, without a trailing
// separator (executableDirectory); the separator that joins the parts of a
// path (pathSeparator), and whether a character separates them
// (isPathSeparator: '/', and '\\' on Windows).
using kiv::internal::executableDirectory;
using kiv::internal::isPathSeparator;
using kiv::internal::pathSeparator;

// Console lines end in a plain line end on every system: where the C
// library would turn "\n" into "\r\n" on the way out (Windows), standard
// output and standard error are switched to binary mode.
inline void writeLinesAsTheyAre() { kiv::internal::binaryStandardStreams(); }

// From now on the process ends with status 0, standard output flushed and
// nothing else torn down, as soon as the window system reports either window
// destroyed, or a failed request on one of them. Any other window system
// error ends it with status 1 and the error on standard error. Both windows
// exist; on systems whose windows no other program can destroy this does
// nothing.
void endWhenWindowsAreDestroyed(int mainWindow, int panelWindow);

#endif
