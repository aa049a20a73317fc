// Links the drawing library and OpenGL through it. Nothing is drawn: there
// is no GL context here, so the program only shows that the drawing entry
// points resolve.
#include <kiv/kiv.h>

#include <cstdio>

int main() {
    void (*volatile draw)(const KivModel*, unsigned int) = kivDraw;
    unsigned int (*volatile compile)(const KivModel*, unsigned int) = kivCompileList;
    std::printf("drawing: %s\n", draw && compile ? "linked" : "missing");
    return 0;
}
