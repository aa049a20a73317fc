#include "host_system.h"

#include <cstdio>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#elif defined(__linux__) || defined(__unix__)
#include <unistd.h>
#endif

#if defined(__unix__) && !defined(__APPLE__)
#define TARNOWEL_X11 1
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#endif

namespace {

std::string directoryOf(const std::string& path) {
    std::string::size_type end = std::string::npos;
    for (std::string::size_type i = 0; i < path.size(); ++i) {
        if (isPathSeparator(path[i])) end = i;
    }
    if (end == std::string::npos) return std::string();
    if (end == 0) return path.substr(0, 1);
    return path.substr(0, end);
}

}  // namespace

void writeLinesAsTheyAre() {
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

char pathSeparator() {
#if defined(_WIN32)
    return '\\';
#else
    return '/';
#endif
}

bool isPathSeparator(char c) {
#if defined(_WIN32)
    if (c == '\\') return true;
#endif
    return c == '/';
}

std::string executableDirectory(const char* argv0) {
#if defined(_WIN32)
    wchar_t wide[32768];
    const DWORD length = GetModuleFileNameW(nullptr, wide, sizeof wide / sizeof wide[0]);
    if (length > 0 && length < sizeof wide / sizeof wide[0]) {
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        std::string path(static_cast<std::string::size_type>(bytes), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), &path[0], bytes, nullptr, nullptr);
        return directoryOf(path);
    }
#elif defined(__linux__)
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length > 0 && static_cast<size_t>(length) < sizeof path) return directoryOf(std::string(path, length));
#endif
    return argv0 ? directoryOf(argv0) : std::string();
}

#if defined(TARNOWEL_X11)

namespace {

Window watched[2] = {0, 0};
Bool (*convertEvent)(Display*, XEvent*, xEvent*) = nullptr;

bool isWatched(XID id) { return id != 0 && (id == watched[0] || id == watched[1]); }

// The connection may be in any state here, so nothing of freeglut's or the
// GL driver's clean-up runs: it would wait on a window that is gone.
[[noreturn]] void endNow(int status) {
    std::fflush(stdout);
    _exit(status);
}

Bool convertDestroyNotify(Display* display, XEvent* event, xEvent* wire) {
    const Bool converted = convertEvent(display, event, wire);
    if (converted && event->type == DestroyNotify && isWatched(event->xdestroywindow.window)) endNow(0);
    return converted;
}

int onError(Display* display, XErrorEvent* error) {
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) && isWatched(error->resourceid)) {
        endNow(0);
    }
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X Error of failed request: %s (request %d.%d, resource 0x%lx)\n", text, error->request_code,
                 error->minor_code, error->resourceid);
    endNow(1);
}

int onConnectionLost(Display*) {
    std::fprintf(stderr, "tarnowel: lost the connection to the X server\n");
    endNow(1);
}

Window windowOf(int window) {
    glutSetWindow(window);
    return static_cast<Window>(glXGetCurrentDrawable());
}

}  // namespace

void endWhenWindowsAreDestroyed(int mainWindow, int panelWindow) {
    const int current = glutGetWindow();
    watched[0] = windowOf(mainWindow);
    watched[1] = windowOf(panelWindow);
    Display* display = glXGetCurrentDisplay();
    if (current) glutSetWindow(current);
    if (!display) return;
    XSetErrorHandler(onError);
    XSetIOErrorHandler(onConnectionLost);
    if (!convertEvent) convertEvent = XESetWireToEvent(display, DestroyNotify, convertDestroyNotify);
}

#else

void endWhenWindowsAreDestroyed(int, int) {}

#endif
