/*
 * Runs the program's two windows inside a test process and captures what they draw as pixel
 * arrays. Its own glutSwapBuffers stores each frame by window id just before the swap, and the
 * render and dispatch functions look results up in that map. startApp has to run first, since it
 * creates the windows the others use.
 */
#include "app_fixture.h"

#include <GL/freeglut.h>
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "main_view.h"
#include "panel_draw.h"
#include "scene_state.h"
#include "startup.h"

namespace {

bool started = false;
std::map<int, Frame> swapped;

Frame readBackBuffer() {
    Frame frame;
    frame.width = glutGet(GLUT_WINDOW_WIDTH);
    frame.height = glutGet(GLUT_WINDOW_HEIGHT);
    frame.rgba.assign(static_cast<size_t>(frame.width) * frame.height * 4, 0);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
    return frame;
}

Frame render(int window, void (*display)()) {
    glutSetWindow(window);
    // Dropping the older frame means a hit after display() can only come from this call.
    swapped.erase(window);
    display();
    auto found = swapped.find(window);
    if (found != swapped.end()) return found->second;
    // Without a swap the drawing is still in the back buffer, so it is read directly.
    return readBackBuffer();
}

}  // namespace

// The swap of every frame the program draws in this test process: the back
// buffer is read first (a window that others overlap on the shared X server
// has an unreliable front buffer), then the real swap runs.
extern "C" void glutSwapBuffers(void) {
    swapped[glutGetWindow()] = readBackBuffer();
    using Swap = void (*)(void);
    // RTLD_NEXT skips this definition and finds GLUT's own, so the call does not recurse.
    static Swap realSwap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glutSwapBuffers"));
    if (realSwap) realSwap();
}

void setLights(int ambient, int directional, int point, int spot) {
    ambientLightOn = ambient;
    directionalLightOn = directional;
    pointLightOn = point;
    spotLightOn = spot;
}

// Row 0 is the bottom one, as glReadPixels fills it: at width 800, (2, 1) starts at byte (800 + 2)
// * 4 = 3208. Outside the frame each channel is -1, which no real pixel has.
Rgb Frame::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
    const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
}

Rgb Frame::atFromTop(int x, int y) const { return at(x, height - 1 - y); }

// Scans the 80 by 80 square around (400, 300), the centre of an 800 by 600 frame. Pixels outside a
// smaller frame sum to -3 and never win.
Rgb brightestAtCentre(const Frame& frame) {
    Rgb best{0, 0, 0};
    for (int y = 260; y < 340; ++y) {
        for (int x = 360; x < 440; ++x) {
            const Rgb p = frame.at(x, y);
            if (p.r + p.g + p.b > best.r + best.g + best.b) best = p;
        }
    }
    return best;
}

void startApp() {
    if (started) return;
    started = true;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "app tests need an X display (DISPLAY is not set)\n");
        std::exit(2);
    }
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    createWindows(&argc, argv);
    // The first frames show that both windows are mapped and drawable.
    if (!dispatchUntilBothSwap()) std::fprintf(stderr, "startApp: the windows drew no frame\n");
    glutSetWindow(panelWindow);
}

void finishApp() {
    if (!started || !mainWindow) return;
    for (int window : {mainWindow, panelWindow}) {
        glutSetWindow(window);
        glFinish();
    }
}

Frame renderMain() { return render(mainWindow, mainDisplay); }

Frame renderPanel() { return render(panelWindow, panelDisplay); }

// Clearing first leaves lastSwappedFrame with only the frames of these rounds.
void dispatchEvents(int rounds) {
    swapped.clear();
    for (int i = 0; i < rounds; ++i) {
        glutMainLoopEvent();
        glFinish();
    }
}

// Events are dispatched before the deadline is checked, so even zero seconds gives one pass.
bool dispatchUntilBothSwap(double seconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    Clock::time_point nextRaise = start + std::chrono::seconds(1);
    swapped.clear();
    for (;;) {
        glutMainLoopEvent();
        if (swapped.count(mainWindow) && swapped.count(panelWindow)) return true;
        const Clock::time_point now = Clock::now();
        if (now > end) return false;
        if (now > nextRaise) {
            // glutPopWindow acts on the current window, so the caller's is restored afterwards.
            const int current = glutGetWindow();
            glutSetWindow(mainWindow);
            glutPopWindow();
            glutSetWindow(current);
            nextRaise = now + std::chrono::seconds(1);
        }
        usleep(5000);
    }
}

Frame lastSwappedFrame(int window) {
    auto found = swapped.find(window);
    return found == swapped.end() ? Frame{} : found->second;
}
