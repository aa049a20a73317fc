// Helpers shared by the application tests: the program started as main
// starts it (without the event loop), frames rendered on demand with their
// back buffer read before the swap, and GLUT event dispatch.
#ifndef TARNOWEL_TESTS_APP_FIXTURE_H
#define TARNOWEL_TESTS_APP_FIXTURE_H

#include <vector>

// On first use: glutInit and createWindows exactly as main runs them, so both
// windows, initScene's state and the menus exist. Later calls do nothing.
// Needs DISPLAY and woman.obj in the working directory. Leaves the panel
// current, as the first redisplay does.
void startApp();

// Finishes the queued OpenGL work of both windows, if the app was started.
void finishApp();

// Sets the on flags of the ambient, directional, point and spot lights.
void setLights(int ambient, int directional, int point, int spot);

struct Rgb {
    int r, g, b;
};

// One frame as read from the back buffer just before the swap.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;  // rows from the bottom, as OpenGL reads them
    // Colour of window pixel (x, y), y counted from the bottom edge as in OpenGL.
    Rgb at(int x, int y) const;
    // Same with y counted from the top edge, as in mouse coordinates.
    Rgb atFromTop(int x, int y) const;
};

// The brightest pixel of a main view frame in the square around the centre
// of the view, where the object stands.
Rgb brightestAtCentre(const Frame& frame);

// Makes the main window current, calls mainDisplay and returns its frame.
// The main window stays current.
Frame renderMain();
// Makes the panel current, calls panelDisplay and returns its frame.
// The panel stays current.
Frame renderPanel();

// Runs glutMainLoopEvent `rounds` times (pending X events, posted redisplays),
// finishing the GL work of the current window in between.
void dispatchEvents(int rounds = 5);

// Dispatches events until both windows have swapped a frame, or until
// `seconds` have passed; true when both did. GLUT does not redraw a window
// that other test processes' windows cover completely, so when nothing came
// after a second the main window is raised (which also exposes it).
bool dispatchUntilBothSwap(double seconds = 20);

// The frames captured by the swaps made during the last dispatchEvents (or
// render call), keyed by window: an empty frame when that window did not swap.
Frame lastSwappedFrame(int window);

#endif
