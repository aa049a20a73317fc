// What differs between the systems the program runs on: where its own
// executable lies, how its console lines end, and how the end of a window
// that another program closed or destroyed reaches the program.
#ifndef TARNOWEL_HOST_SYSTEM_H
#define TARNOWEL_HOST_SYSTEM_H

#include <string>

// The directory that holds the running executable, without a trailing
// separator. Where the system cannot say, the directory part of argv0 (the
// program's name as started) is used; empty when that has none either.
std::string executableDirectory(const char* argv0);

// The separator that joins the parts of a path on this system.
char pathSeparator();
// Whether c separates the parts of a path here ('/', and '\\' on Windows).
bool isPathSeparator(char c);

// Console lines end in a plain line end on every system: where the C
// library would turn "\n" into "\r\n" on the way out (Windows), standard
// output and standard error are switched to binary mode.
void writeLinesAsTheyAre();

// From now on the process ends with status 0, standard output flushed and
// nothing else torn down, as soon as the window system reports either window
// destroyed, or a failed request on one of them. Any other window system
// error ends it with status 1 and the error on standard error. Both windows
// exist; on systems whose windows no other program can destroy this does
// nothing.
void endWhenWindowsAreDestroyed(int mainWindow, int panelWindow);

#endif
