// The application's own part of the host system: on X, the watch of the
// program's two windows. Everything else of the system is the library's
// platform layer (kiv/platform.h).
#include "host_system.h"

#include <cstdio>

#if defined(__unix__) && !defined(__APPLE__)
#define TARNOWEL_X11 1
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <unistd.h>
#endif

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
