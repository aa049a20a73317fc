// The control panel as drawn: pixels of rendered panel frames at known
// positions, for the start state and with every light on.
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <string>

#include "app_fixture.h"
#include "panel_draw.h"
#include "scene_state.h"

namespace {

const Rgb grey = {128, 128, 128};
const Rgb white = {255, 255, 255};
const Rgb black = {0, 0, 0};
const Rgb red = {255, 0, 0};
const Rgb green = {0, 255, 0};
const Rgb blue = {0, 0, 255};
const Rgb yellow = {255, 255, 0};

bool near(Rgb a, Rgb b) {
    auto close = [](int p, int q) { return p - q <= 2 && q - p <= 2; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

std::string show(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

void expectColour(const Frame& frame, int x, int y, Rgb expected) {
    Rgb actual = frame.atFromTop(x, y);
    EXPECT_TRUE(near(actual, expected)) << "at (" << x << ", " << y << ") " << show(actual) << " expected "
                                        << show(expected);
}

int countNear(const Frame& frame, int x0, int y0, int x1, int y1, Rgb colour) {
    int count = 0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) count += near(frame.atFromTop(x, y), colour);
    }
    return count;
}

// The six swatches of the row with value `row`, sampled right of the marks.
void expectRow(const Frame& frame, int row) {
    SCOPED_TRACE(row);
    const Rgb palette[6] = {red, green, blue, white, black, yellow};
    for (int i = 1; i <= 6; ++i) {
        expectColour(frame, 20 * i + 16, row - 6, palette[i - 1]);
        expectColour(frame, 20 * i + 16, row + 2, palette[i - 1]);
    }
    // "+" over and "-" under the first three swatches, and the white letter.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_GT(countNear(frame, 20 * i + 4, row - 14, 20 * i + 11, row - 8, white), 3) << "+ " << i;
        EXPECT_GT(countNear(frame, 20 * i + 4, row - 2, 20 * i + 11, row + 2, white), 1) << "- " << i;
    }
    EXPECT_GT(countNear(frame, 4, row - 14, 18, row, white), 10) << "letter";
}

void expectNoRow(const Frame& frame, int row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(countNear(frame, 0, row - 14, 139, row + 3, grey), 140 * 18);
}

// What the panel shows whatever the flags.
void expectFixedControls(const Frame& frame) {
    ASSERT_EQ(frame.width, 200);
    ASSERT_EQ(frame.height, 300);
    expectColour(frame, 70, 150, white);   // centre square
    expectColour(frame, 70, 125, white);   // up shaft
    expectColour(frame, 70, 117, white);   // up arrow head
    expectColour(frame, 70, 175, white);   // down shaft
    expectColour(frame, 35, 150, white);   // left arrow head
    expectColour(frame, 105, 150, white);  // right arrow head
    expectColour(frame, 50, 130, grey);    // between the arrows
    // Zoom boxes: black outlines, white marks, grey inside.
    EXPECT_GT(countNear(frame, 139, 100, 141, 121, black), 15);
    EXPECT_GT(countNear(frame, 179, 100, 181, 121, black), 15);
    EXPECT_GT(countNear(frame, 143, 104, 157, 117, white), 2);
    EXPECT_GT(countNear(frame, 162, 104, 177, 117, white), 5);
    // Ambient switch: a white rectangle with a black square on it.
    expectColour(frame, 166, 7, white);
    expectColour(frame, 170, 12, black);
    // The other switch icons: yellow directional and spot, black point.
    EXPECT_GT(countNear(frame, 160, 20, 180, 40, yellow), 10);
    EXPECT_GT(countNear(frame, 160, 40, 180, 62, black), 10);
    EXPECT_GT(countNear(frame, 160, 70, 180, 90, yellow), 10);
    // The corner box hides the rows' right ends.
    expectColour(frame, 141, 50, grey);
    expectColour(frame, 150, 95, grey);
    // Separators run from white on the left to dark grey on the right.
    for (int y : {90, 220}) {
        Rgb left =
            frame.atFromTop(1, y - 1).r > frame.atFromTop(1, y).r ? frame.atFromTop(1, y - 1) : frame.atFromTop(1, y);
        Rgb right = frame.atFromTop(198, y - 1).r < frame.atFromTop(198, y).r ? frame.atFromTop(198, y - 1)
                                                                              : frame.atFromTop(198, y);
        EXPECT_GT(left.r, 240) << "separator " << y;
        EXPECT_LT(right.r, 90) << "separator " << y;
    }
}

int spotBlockWhite(const Frame& frame) { return countNear(frame, 0, 226, 199, 299, white); }

TEST(PanelDraw, StartStateShowsThePointRowAndNoSpotBlock) {
    startApp();
    setLights(0, 0, 1, 0);
    Frame frame = renderPanel();
    expectFixedControls(frame);
    expectNoRow(frame, 20);
    expectNoRow(frame, 40);
    expectRow(frame, 60);
    expectNoRow(frame, 80);
    EXPECT_EQ(spotBlockWhite(frame), 0);
    expectColour(frame, 100, 260, grey);
}

TEST(PanelDraw, AllLightsShowFourRowsAndTheSpotBlock) {
    startApp();
    setLights(1, 1, 1, 1);
    Frame frame = renderPanel();
    expectFixedControls(frame);
    for (int row : {20, 40, 60, 80}) expectRow(frame, row);
    // Title and "[RESET]", the three labels and the six marks.
    EXPECT_GT(countNear(frame, 10, 229, 120, 240, white), 60);
    EXPECT_GT(countNear(frame, 140, 229, 190, 240, white), 30);
    EXPECT_GT(countNear(frame, 40, 249, 120, 280, white), 100);
    EXPECT_GT(countNear(frame, 150, 244, 158, 290, white), 6);
    EXPECT_GT(countNear(frame, 170, 244, 178, 290, white), 12);

    // Switching the spot light off takes its row and its block away.
    spotLightOn = 0;
    frame = renderPanel();
    expectRow(frame, 60);
    expectNoRow(frame, 80);
    EXPECT_EQ(spotBlockWhite(frame), 0);
}

// Texts longer than 255 characters are cut: the raster position advances by
// 255 glyphs only.
TEST(PanelDraw, DrawTextCutsLongTextsAt255Characters) {
    startApp();
    glutSetWindow(panelWindow);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, 200, 300, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const int glyph = glutBitmapWidth(GLUT_BITMAP_HELVETICA_12, 'x');
    const std::string longText(300, 'x');
    struct Case {
        const char* text;
        int glyphs;
    };
    const Case cases[] = {{"xxx", 3}, {longText.c_str(), 255}};
    for (const Case& c : cases) {
        drawText(0, 100, "%s", c.text);
        float raster[4];
        glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
        EXPECT_EQ(raster[0], static_cast<float>(c.glyphs * glyph)) << c.glyphs;
    }
    drawText(0, 100, "%d|%s", 42, "xx");
    float raster[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    EXPECT_EQ(raster[0], static_cast<float>(glutBitmapWidth(GLUT_BITMAP_HELVETICA_12, '4') +
                                            glutBitmapWidth(GLUT_BITMAP_HELVETICA_12, '2') +
                                            glutBitmapWidth(GLUT_BITMAP_HELVETICA_12, '|') + 2 * glyph));
}

}  // namespace
