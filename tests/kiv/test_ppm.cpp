// Raw PPM reading from real files: the header forms that are read, and every
// refusal with its message and the out-parameters left alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kiv/test_support.h"

namespace {

// Six bytes make two RGB pixels. They include a value above 127 and both line-end bytes, 0x0a and
// 0x0d, so a reader that translated line ends or treated samples as text would return something
// else.
const std::string PIXELS = std::string("\x01\x02\x03\xfe\x0a\x0d", 6);

struct ReadCase {
    const char* name;
    std::string text;
    int width, height;
    // Its length also sets how many returned bytes are compared, so it must be width * height * 3.
    std::string pixels;
};

TEST(ReadPPM, ReadsTheHeaderForms) {
    const std::string sixteen = std::string(48, '\x7f');
    // Samples come back as stored, neither scaled nor checked against maxval: the 1 by 2 image
    // with maxval 7 still yields 0xfe. Just one line end separates header from pixels: of the
    // seven after "255" in the line-end case, the first closes the header and six are the samples.
    const ReadCase cases[] = {
        {"comment, then numbers over two lines", "P6\n# made by hand\n2 1\n255\n" + PIXELS, 2, 1, PIXELS},
        {"all numbers on one line", "P6\n4 4 255\n" + sixteen, 4, 4, sixteen},
        {"comment between height and maxval", "P6\n3\n2\n# maxval next\n255\n" + PIXELS + PIXELS + PIXELS, 3, 2,
         PIXELS + PIXELS + PIXELS},
        {"numbers on the magic line are ignored", "P6 2 2 255\n2 1\n255\n" + PIXELS, 2, 1, PIXELS},
        {"magic line longer than a header line", "P6" + std::string(200, ' ') + "x\n1 2 7\n" + PIXELS, 1, 2, PIXELS},
        {"long comment skipped whole", "P6\n#" + std::string(150, '5') + "\n2 1 255\n" + PIXELS, 2, 1, PIXELS},
        {"text after maxval ends with its line", "P6\n2 1 255 rest\n" + PIXELS, 2, 1, PIXELS},
        {"pixel data may begin with a line end", "P6\n2 1\n255\n\n\n\n\n\n\n", 2, 1, std::string(6, '\n')},
        {"extra bytes after the pixels are ignored", "P6\n1 1\n1\n" + PIXELS, 1, 1, PIXELS.substr(0, 3)},
    };
    TempDir dir;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write("image.ppm", c.text);
        // No case expects -1, so a size that was never stored shows up.
        int width = -1, height = -1;
        unsigned char* pixels = kivReadPPM(path.c_str(), &width, &height);
        // Stops the whole test on null, because the lines below read through the pointer.
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(pixels), c.pixels.size()), c.pixels);
        // The caller owns the returned buffer and releases it with free.
        std::free(pixels);
    }
}

struct RefusalCase {
    const char* name;
    std::string text;
    const char* message;  // after "<path>: "
};

TEST(ReadPPM, RefusesBadFilesWithAMessageAndLeavesTheSizeAlone) {
    // Each text aims at one refusal. 65536 * 21846 * 3 is 4295098368, which would wrap to 131072
    // in 32 bits and pass for a small image. The 65535 case carries all 12 bytes that two-byte
    // samples need, so maxval alone is at fault; the last case has 5 of 6 bytes.
    const RefusalCase cases[] = {
        {"ASCII PPM", "P3\n1 1 255\n1 2 3\n", "Not a raw PPM file\n"},
        {"magic not at the start", " P6\n1 1 255\n" + PIXELS, "Not a raw PPM file\n"},
        {"empty file", "", "Not a raw PPM file\n"},
        {"blank header line", "P6\n2 1\n\n255\n" + PIXELS, "PPM header line without a number\n"},
        {"indented comment", "P6\n  # note\n2 1 255\n" + PIXELS, "PPM header line without a number\n"},
        {"word instead of a number", "P6\nwidth 2\n", "PPM header line without a number\n"},
        {"header ends after two numbers", "P6\n2 1\n", "PPM header ends before width, height and maxval\n"},
        {"only the magic line", "P6", "PPM header ends before width, height and maxval\n"},
        {"header line too long", "P6\n2 1" + std::string(80, ' ') + "255\n" + PIXELS, "PPM header line too long\n"},
        {"width 0", "P6\n0 1 255\n", "Bad PPM image size\n"},
        {"negative height", "P6\n2 -1 255\n" + PIXELS, "Bad PPM image size\n"},
        {"samples beyond a 32-bit count", "P6\n65536 21846 255\n", "Bad PPM image size\n"},
        {"width beyond int", "P6\n99999999999999999999 1 255\n", "Bad PPM image size\n"},
        {"two-byte samples", "P6\n2 1 65535\n" + PIXELS + PIXELS, "Unsupported PPM maxval\n"},
        {"maxval 0", "P6\n2 1 0\n" + PIXELS, "Unsupported PPM maxval\n"},
        {"pixel data cut short", "P6\n2 1 255\n" + PIXELS.substr(0, 5), "PPM pixel data ends early\n"},
    };
    TempDir dir;
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write("bad.ppm", c.text);
        // Neither number occurs as a size in the cases, so a partly parsed header written out
        // before the refusal would be noticed.
        int width = 17, height = 23;
        testing::internal::CaptureStderr();
        unsigned char* pixels = kivReadPPM(path.c_str(), &width, &height);
        // Ends the capture before the next case starts one, since GoogleTest allows a single
        // stderr capture at a time.
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(pixels, nullptr);
        // Compares everything written to stderr, so a second message fails too.
        EXPECT_EQ(err, path + ": " + c.message);
        EXPECT_EQ(width, 17);
        EXPECT_EQ(height, 23);
        // Does nothing for the expected null; it frees the image if a bad file was accepted, as
        // the EXPECT above carries on.
        std::free(pixels);
    }
}

TEST(ReadPPM, UnopenableFileGivesTheSystemError) {
    TempDir dir;
    // The file is named but not written, so opening it fails.
    const std::string path = dir.file("missing.ppm");
    int width = 17, height = 23;
    testing::internal::CaptureStderr();
    EXPECT_EQ(kivReadPPM(path.c_str(), &width, &height), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), path + ": No such file or directory\n");
    EXPECT_EQ(width, 17);
    EXPECT_EQ(height, 23);
}

}  // namespace
