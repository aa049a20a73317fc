// The OBJ reader on real files: face forms and fans, groups, materials,
// relative indices and refused indices, passes that disagree, line ends,
// long tokens, number forms, and the exits of the public entry point.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "kiv/obj_pipeline.h"
#include "kiv/test_support.h"
#include "kiv/text_scan.h"

namespace {

// The corners of every triangle, "v/t/n" each, triangles separated by "|".
std::string triangleList(const KivModel* model) {
    std::string text;
    for (unsigned int i = 0; i < model->trianglecount; ++i) {
        const KivTriangle& t = model->triangles[i];
        if (i) text += " | ";
        for (int k = 0; k < 3; ++k) {
            if (k) text += " ";
            text += std::to_string(t.vertexindices[k]) + "/" + std::to_string(t.texcoordindices[k]) + "/" +
                    std::to_string(t.normalindices[k]);
        }
    }
    return text;
}

// The groups from the head of the list: [name] material: triangle numbers.
std::string groupList(const KivModel* model) {
    std::string text;
    for (const KivGroup* g = model->groups; g; g = g->next) {
        text += "[" + std::string(g->name) + "] " + std::to_string(g->material) + ":";
        for (unsigned int i = 0; i < g->trianglecount; ++i) text += " " + std::to_string(g->triangles[i]);
        text += "\n";
    }
    return text;
}

// Every index a face form carries lies inside its array, and the groups hold
// each triangle exactly once.
void expectSound(const KivModel* model) {
    std::vector<int> owners(model->trianglecount, 0);
    unsigned int sum = 0;
    for (const KivGroup* g = model->groups; g; g = g->next) {
        EXPECT_LE(g->trianglecount, g->trianglecapacity);
        for (unsigned int i = 0; i < g->trianglecount; ++i) {
            ASSERT_LT(g->triangles[i], model->trianglecount);
            ++owners[g->triangles[i]];
        }
        sum += g->trianglecount;
    }
    EXPECT_EQ(sum, model->trianglecount);
    for (unsigned int i = 0; i < model->trianglecount; ++i) {
        EXPECT_EQ(owners[i], 1) << "triangle " << i;
        for (int k = 0; k < 3; ++k) {
            EXPECT_LE(model->triangles[i].vertexindices[k], model->vertexcount);
            EXPECT_LE(model->triangles[i].normalindices[k], model->normalcount);
            EXPECT_LE(model->triangles[i].texcoordindices[k], model->texcoordcount);
        }
    }
}

KivModel* readText(const TempDir& dir, const std::string& text, const std::string& name = "model.obj") {
    return kivReadOBJ(dir.write(name, text).c_str());
}

// A regular expression matching exactly `text`.
std::string exactly(const std::string& text) {
    std::string pattern = "^";
    for (char c : text) {
        if (std::strchr("\\^$.|?*+()[]{}", c)) pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

// A death test's stream that is `text` exactly, after the banner line that
// a fresh child's test main may have printed first. (A matcher rather than a
// regular expression: GoogleTest's simple expressions on Windows have no
// groups or classes.)
struct AfterBanner : testing::MatcherInterface<const std::string&> {
    std::string text;
    explicit AfterBanner(const std::string& expected) : text(expected) {}
    bool MatchAndExplain(const std::string& seen, testing::MatchResultListener*) const override {
        const std::string banner = "Running main() from ";
        if (seen.compare(0, banner.size(), banner) != 0) return seen == text;
        const size_t end = seen.find('\n');
        return end != std::string::npos && seen.compare(end + 1, std::string::npos, text) == 0;
    }
    void DescribeTo(std::ostream* os) const override { *os << "is \"" << text << "\" after any banner line"; }
};

testing::Matcher<const std::string&> exactlyAfterBanner(const std::string& text) {
    return testing::MakeMatcher(new AfterBanner(text));
}

// The given numbers of vertices, texture coordinates and normals, one a line.
std::string elements(int vertices, int texcoords, int normals) {
    std::string text;
    for (int i = 1; i <= vertices; ++i) text += "v " + std::to_string(i) + " 0 0\n";
    for (int i = 1; i <= texcoords; ++i) text += "vt 0." + std::to_string(i) + " 0\n";
    for (int i = 1; i <= normals; ++i) text += "vn 0 0 " + std::to_string(i) + "\n";
    return text;
}

struct FaceCase {
    const char* name;
    const char* faces;
    const char* triangles;
};

const FaceCase faceCases[] = {
    {"plain", "f 1 2 3\n", "1/0/0 2/0/0 3/0/0"},
    {"quad fan", "f 1 2 3 4\n", "1/0/0 2/0/0 3/0/0 | 1/0/0 3/0/0 4/0/0"},
    {"pentagon fan", "f 1 2 3 4 5\n", "1/0/0 2/0/0 3/0/0 | 1/0/0 3/0/0 4/0/0 | 1/0/0 4/0/0 5/0/0"},
    {"vertex and normal", "f 1//4 2//5 3//6\n", "1/0/4 2/0/5 3/0/6"},
    {"vertex and texcoord", "f 1/7 2/8 3/9\n", "1/7/0 2/8/0 3/9/0"},
    {"all three", "f 1/7/4 2/8/5 3/9/6\n", "1/7/4 2/8/5 3/9/6"},
    {"two corners repeat the last", "f 1 2\n", "1/0/0 2/0/0 2/0/0"},
    {"one corner", "f 5\n", "5/0/0 5/0/0 5/0/0"},
    {"short corner keeps the previous numbers", "f 1/7/4 2/8/5 3 4/9/6\n", "1/7/4 2/8/5 3/8/5 | 1/7/4 3/8/5 4/9/6"},
    {"short normal corner", "f 1//4 2 3//6\n", "1/0/4 2/0/4 3/0/6"},
    {"first corner decides the form", "f 1 2/8 3/9\n", "1/0/0 2/0/0 2/0/0"},
    {"corners may run onto the next line", "f 1 2\n3\n", "1/0/0 2/0/0 3/0/0"},
    {"comment after the last corner", "f 1 2 3 # 4 5\n", "1/0/0 2/0/0 3/0/0"},
    {"blanks inside later corners", "f 1/7/4 2/ 8/\n5 3/9/6\n", "1/7/4 2/8/5 3/9/6"},
    {"a first corner is one token", "f 1/ 7/ 4 2/8/5\n", "1/0/0 7/0/0 7/0/0"},
    {"explicit plus sign", "f +1 +2 +3\n", "1/0/0 2/0/0 3/0/0"},
    {"relative indices", "f -3 -2 -1\n", "7/0/0 8/0/0 9/0/0"},
    {"relative in every slot", "f -1/-1/-1 -2/-2/-2 -9/-9/-9\n", "9/9/9 8/8/8 1/1/1"},
    {"skipped lines", "o thing\ns 1\nl 1 2\n# f 4 5 6\nf 1 2 3\n", "1/0/0 2/0/0 3/0/0"},
    {"a keyword is told by its first letter", "fo 1 2 3\nface 4 5 6\n", "1/0/0 2/0/0 3/0/0 | 4/0/0 5/0/0 6/0/0"},
};

TEST(ReadOBJ, FaceFormsFansAndShortFaces) {
    TempDir dir;
    for (const FaceCase& c : faceCases) {
        SCOPED_TRACE(c.name);
        KivModel* model = readText(dir, elements(9, 9, 9) + c.faces);
        EXPECT_EQ(triangleList(model), c.triangles);
        expectSound(model);
        kivDeleteModel(model);
    }
}

// Plain face lines are read from their masks; a face whose first corner
// stands on the next line goes the exact way. Both must give the same triangles, for
// indices of every length and sign, faces of every size and either line end.
TEST(ReadOBJ, PlainFacesReadAlikeEitherWay) {
    const int count = 12000;
    std::mt19937 random(11);
    const char* forms[] = {"%d", "%d/%d", "%d//%d", "%d/%d/%d"};
    std::string faces[2];
    for (int i = 0; i < 3000; ++i) {
        int form = static_cast<int>(random() % 4);
        int corners = 1 + static_cast<int>(random() % 9);
        std::string corner_text;
        for (int k = 0; k < corners; ++k) {
            int numbers[3];
            for (int& n : numbers) {
                n = 1 + static_cast<int>(random() % (random() % 2 ? 9 : count));
                if (random() % 5 == 0) n = -n;
            }
            char text[64];
            if (form == 2)
                std::snprintf(text, sizeof text, forms[form], numbers[0], numbers[2]);
            else
                std::snprintf(text, sizeof text, forms[form], numbers[0], numbers[1], numbers[2]);
            corner_text += std::string(random() % 3 ? " " : " \t ") + text;
        }
        const char* ends[] = {"\n", "\n", "\r\n", " # note\n"};
        faces[0] += "f" + corner_text + ends[random() % 4];
        faces[1] += "f\n" + corner_text.substr(1) + "\n";
    }
    TempDir dir;
    std::string header = elements(count, count, count);
    KivModel* swept = readText(dir, header + faces[0], "swept.obj");
    KivModel* exact = readText(dir, header + faces[1], "exact.obj");
    EXPECT_GT(swept->trianglecount, 3000u);
    EXPECT_EQ(swept->trianglecount, exact->trianglecount);
    EXPECT_EQ(triangleList(swept), triangleList(exact));
    expectSound(swept);
    kivDeleteModel(swept);
    kivDeleteModel(exact);
}

// The counting pass takes plain face lines from masks of the whole line;
// these lines sit on the borders of what it takes (words of mixed forms,
// slashes at word ends or in threes, lines of about 64 and 128 bytes, minus
// signs in and out of place, a next line that continues the face). Each must count and fill as the same face
// read the exact way, its first corner on a line of its own.
TEST(ReadOBJ, FaceLinesCountAlikeEitherWay) {
    // Faces of v/t/n corners with trailing blanks, `length` bytes after the f.
    auto ofLength = [](size_t length) {
        std::string line;
        while (line.size() + 6 <= length) line += " 1/2/3";
        return line + std::string(length - line.size(), ' ');
    };
    const std::string lines[] = {
        " 1 2 3 4",
        " 1/2 3/4 5/6",
        " 1/2/3 4/5/6 7/8/9 1/2/3",
        " 1//2 3//4 5//6",
        "   1 2 3   ",
        " 1/2/3 4/5 6/7/8",
        " 1/2 3/4/5 6/7",
        " 1//2 3/4 5//6",
        " 1/2/3 4//5 6/7/8",
        " 1 2/3 4",
        " 1//2 3///4 5//6",
        " 1 2 3///4",
        " 1//2//3 4//5 6//7",
        " 1/2/3/4 5/6/7/8 9/1/2/3",
        " 1/2/3 4/5 6/7/8/9 1/2/3",
        " 1/ 2 3",
        " 1 /2 3",
        " 1 2 3 /",
        " 12//34 5/6/7 8//9",
        " 1 2 3 # note",
        " 1\t2 3",
        " 1 2 -3",
        " 1 2 3\r",
        " 1 2\n3 4",
        " 1 2\n -3 4",
        " 1/2/3 4/5/6\n\n7/8/9",
        " 00000001 2 3",
        " 0000002/1/1 3/1/1 4/1/1",
        " 1//000000002 3//3 4//4",
        " 1/2/3 4/5/6 7/8/9 1/2/3 4/5/6 7/8/9 1/2/3 4/5/6 7/8/9 1/2/3 4/5/6 7",
        ofLength(63),
        ofLength(64),
        ofLength(65),
        ofLength(126),
        ofLength(127),
        ofLength(128),
        ofLength(60) + "7/8/9",
        ofLength(120) + " 7/8/9",
        ofLength(120) + " 7/8 9",
        // Minus signs: at a number's start only, before a digit.
        " -1 -2 -3",
        " 1/-2/3 -4/5/-6 7/8/9",
        " -1//-2 3//4 -5//6",
        " -1/-2 -3/-4 -5/-6 -7/-8",
        " 1 - 2 3",
        " 1 2- 3",
        " 1 --2 3",
        " 1 -+2 3",
        " 1/-/2 3/4/5",
        " 1/-0 2/1 3/1",
        " 1 2 3 -",
        " -1 -2 -3\r",
        " -12/-34/-56 -1/-2/-3 -78/-9/-10 -11/-12/-13 -14/-15/-16 -17/-18/-19 -20/-21/-22 -23/-24/-25 -26/-27/-28",
        " -12/-34/-56 -1/-2/-3 -78/-9/-10 -11/-12/-13 -14/-15/-16 -17/-18/-19 -20/-21/-22 -23/-24/-25 -26-27/-28",
        " 1/2/3 4/5/6 7/8/9 1/2/3 4/5/6 7/8/9 1/2/3 4/5/6 7/8/9 1/2/3 4/5/6 7/8/9 1/2/3 4/5/6 7/8/9 1/2/3 4/5/-6\r",
        ofLength(66) + " -7/-8/-9",
        ofLength(120) + " -7/8",
    };
    TempDir dir;
    const std::string header = elements(99, 99, 99);
    // Enough text after the face for whole-line masks to be taken.
    const std::string trailer = "g after\nf 1 2 3\n# " + std::string(200, '.') + "\n";
    for (const std::string& line : lines) {
        SCOPED_TRACE("f" + line);
        KivModel* swept = readText(dir, header + "f" + line + "\n" + trailer, "swept.obj");
        KivModel* exact = readText(dir, header + "f\n" + line.substr(1) + "\n" + trailer, "exact.obj");
        EXPECT_EQ(swept->trianglecount, exact->trianglecount);
        EXPECT_EQ(triangleList(swept), triangleList(exact));
        EXPECT_EQ(groupList(swept), groupList(exact));
        // A count above the triangles filled would not show in them.
        for (const KivGroup *g = swept->groups, *h = exact->groups; g && h; g = g->next, h = h->next)
            EXPECT_EQ(g->trianglecapacity, h->trianglecapacity) << g->name;
        expectSound(swept);
        kivDeleteModel(swept);
        kivDeleteModel(exact);
    }
}

TEST(ReadOBJ, RelativeIndicesCountFromTheElementsReadSoFar) {
    TempDir dir;
    KivModel* model = readText(dir, elements(3, 0, 0) + "f -3 -2 -1\n" + "v 0 0 0\nv 0 0 0\nv 0 0 0\nf -1 -2 -6\n");
    EXPECT_EQ(triangleList(model), "1/0/0 2/0/0 3/0/0 | 6/0/0 5/0/0 1/0/0");
    kivDeleteModel(model);
}

TEST(ReadOBJ, ElementsInFileOrder) {
    TempDir dir;
    KivModel* model = readText(dir,
                               "v 1.5 -2e-3 +0.25\nvn 0 0 1\nvt 0.25 0.75 0.5\nv 4 5\n6\n"
                               "vn 0 1 0\nvt 1 0\nf 1/1/1 2/2/2 1/2/1\n");
    ASSERT_EQ(model->vertexcount, 2u);
    ASSERT_EQ(model->normalcount, 2u);
    ASSERT_EQ(model->texcoordcount, 2u);
    const float vertices[] = {0, 0, 0, 1.5f, -2e-3f, 0.25f, 4, 5, 6};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(model->vertices[i], vertices[i]) << i;
    const float normals[] = {0, 0, 0, 0, 0, 1, 0, 1, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(model->normals[i], normals[i]) << i;
    const float texcoords[] = {0, 0, 0.25f, 0.75f, 1, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(model->texcoords[i], texcoords[i]) << i;
    EXPECT_EQ(model->placement[0], 0.0f);
    kivDeleteModel(model);
}

// Short keywords are told from the characters right after them: any blank
// ends one, and so does the end of the text.
TEST(ReadOBJ, KeywordsEndAtAnyBlankOrTheEndOfTheText) {
    TempDir dir;
    KivModel* model = readText(dir, "v\t1 2 3\nv\v4 5 6\r\nvt\f0.5 0.25\nvn\r\n0 0 1\nf\t1/1/1 2/1/1 1/1/1\nv");
    ASSERT_EQ(model->vertexcount, 3u);
    ASSERT_EQ(model->texcoordcount, 1u);
    ASSERT_EQ(model->normalcount, 1u);
    const float vertices[] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(model->vertices[i], vertices[i]) << i;
    EXPECT_EQ(model->texcoords[2], 0.5f);
    EXPECT_EQ(model->texcoords[3], 0.25f);
    EXPECT_EQ(model->normals[5], 1.0f);
    EXPECT_EQ(triangleList(model), "1/1/1 2/1/1 1/1/1");
    kivDeleteModel(model);
    model = readText(dir, "v 1 2 3\nvt");
    EXPECT_EQ(model->texcoordcount, 1u);
    EXPECT_EQ(model->texcoords[2], 0.0f);
    kivDeleteModel(model);
}

// Runs of element lines are read from their first bytes; any line that is
// not plainly "v ", "vn " or "vt " at its start ends the run and goes the
// general way. With a comment between every two lines there are no runs:
// both files must give the same elements and faces.
TEST(ReadOBJ, ElementRunsReadLikeSingleLines) {
    const std::vector<std::string> lines = {
        "v 1 2 3",       "v 4 5 6 7",       "v\t8 9 10", "v  11 12 13", "  v 14 15 16",  "vn 0 0 1",
        "vn 0 1 0\r",    "vt 0.5 0.25",     "vt 1 2 3",  "vn\t1 0 0",   "v 17\n18 19",   "v 1.5 -2.25 3",
        "vt 0.125 1e-3", "v -0.000000 0 1", "f 1 2 3",   "v 20 21 22",  "vt 0.75 0.5\r", "v 23 24 25",
    };
    std::string runs, single;
    for (const std::string& line : lines) {
        runs += line + "\n";
        single += line + "\n#\n";
    }
    // Enough text after the elements for the quick reads that need it.
    const std::string trailer = "# " + std::string(200, '.') + "\n";
    TempDir dir;
    KivModel* a = readText(dir, runs + trailer, "runs.obj");
    KivModel* b = readText(dir, single + trailer, "single.obj");
    ASSERT_EQ(a->vertexcount, 10u);
    ASSERT_EQ(a->vertexcount, b->vertexcount);
    ASSERT_EQ(a->normalcount, b->normalcount);
    ASSERT_EQ(a->texcoordcount, b->texcoordcount);
    EXPECT_EQ(std::memcmp(a->vertices, b->vertices, 3 * (a->vertexcount + 1) * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(a->normals, b->normals, 3 * (a->normalcount + 1) * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(a->texcoords, b->texcoords, 2 * (a->texcoordcount + 1) * sizeof(float)), 0);
    EXPECT_EQ(a->vertices[3 * 6 + 1], 18.0f);
    EXPECT_EQ(triangleList(a), triangleList(b));
    kivDeleteModel(a);
    kivDeleteModel(b);
}

TEST(ReadOBJ, EmptyFileAndFileWithoutNormalsOrTexcoords) {
    TempDir dir;
    KivModel* model = readText(dir, "");
    EXPECT_EQ(model->vertexcount, 0u);
    EXPECT_EQ(model->trianglecount, 0u);
    EXPECT_EQ(model->materialcount, 0u);
    EXPECT_EQ(model->materials, nullptr);
    EXPECT_EQ(model->libraryname, nullptr);
    EXPECT_EQ(groupList(model), "[default] 0:\n");
    ASSERT_NE(model->vertices, nullptr);
    EXPECT_EQ(model->vertices[0], 0.0f);
    kivDeleteModel(model);

    model = readText(dir, elements(3, 0, 0) + "f 1 2 3\n");
    EXPECT_EQ(model->normals, nullptr);
    EXPECT_EQ(model->texcoords, nullptr);
    EXPECT_EQ(model->normalcount, 0u);
    EXPECT_EQ(model->texcoordcount, 0u);
    EXPECT_STREQ(model->sourcepath, dir.file("model.obj").c_str());
    kivDeleteModel(model);
}

// Numbers in the forms the formatted float conversion takes, compared with
// the C library's own conversion of the same text.
TEST(ReadOBJ, FloatsMatchTheCLibraryConversion) {
    std::vector<std::string> numbers = {"0.1", "-0", "+.5", "5.", "3.4028235e38", "3.4028236e38", "1e39", "-1e39",
                                        "1e-45", "1e-46", "1.17549435e-38", "7.0064923e-46", "0x1p3", "-0X1.8P1", "inf",
                                        "-Infinity", "123456789012345678901234567890", "0.000000000000000000000000123",
                                        "16777217", "33554435", "1.00000005960464477539062", "9007199254740993e-10",
                                        // just below a float halfway point, rounding onto it as a double
                                        "8.000001430511474", "-8.000001430511474"};
    // Random decimals in the usual exporter forms, and ones of many digits.
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {
        char text[64];
        double magnitude = std::pow(10.0, static_cast<int>(random() % 16) - 8);
        double value = (static_cast<double>(random()) / random.max() - 0.5) * magnitude;
        std::snprintf(text, sizeof text, "%.*g", static_cast<int>(random() % 17) + 1, value);
        numbers.push_back(text);
    }
    // Fixed-point forms around the eight bytes a short decimal is read from:
    // every split of up to eight digits about the point, and what may follow.
    for (const char* form : {"1.499951", "-1.499951", "+1.499951", "0.000000", "-0.000000", "9.999999", "1.4999515",
                             "12.34567", "1234567.", ".1234567", "-.5", "5.", "1.5e3", "1.500000e1", "1.500000E-1",
                             "1.50000e1", "0.0000001", "00000000.5", "1.2345678"})
        numbers.push_back(form);
    for (int i = 0; i < 3000; ++i) {
        char text[64];
        double value = (static_cast<double>(random()) / random.max() - 0.5) * std::pow(10.0, random() % 8);
        std::snprintf(text, sizeof text, "%.*f", static_cast<int>(random() % 9), value);
        numbers.push_back(text);
    }
    std::string text;
    for (size_t i = 0; i + 2 < numbers.size(); i += 3)
        text += "v " + numbers[i] + (i % 2 ? "  " : " ") + numbers[i + 1] + " " + numbers[i + 2] + "\n";
    TempDir dir;
    KivModel* model = readText(dir, text);
    ASSERT_EQ(model->vertexcount, numbers.size() / 3);
    for (size_t i = 0; i < 3 * static_cast<size_t>(model->vertexcount); ++i) {
        float expected = std::strtof(numbers[i].c_str(), nullptr);
        float got = model->vertices[3 + i];
        EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << numbers[i] << " read as " << got;
    }
    kivDeleteModel(model);

    // The same forms as the last thing in the text, where the quick tiers
    // read a copy of the number.
    for (const char* form : {"1.499951", "-1.5", "+.25", "0.000000", "12.34567", "1234567.", "1234567", ".1234567",
                             "5.", "1.5e3", "507.8125", "16777217", "8.000001430511474", "1e-46", "0x1p3", "-inf"}) {
        SCOPED_TRACE(form);
        KivModel* last = readText(dir, std::string("v 0 0 ") + form);
        const float expected = std::strtof(form, nullptr);
        EXPECT_EQ(std::memcmp(&expected, &last->vertices[5], sizeof expected), 0) << "read as " << last->vertices[5];
        kivDeleteModel(last);
    }

    // NaN compares unequal to itself: checked apart.
    model = readText(dir, "v nan -NAN nan(1)\n");
    for (int k = 3; k < 6; ++k) EXPECT_TRUE(std::isnan(model->vertices[k])) << k;
    kivDeleteModel(model);
}

// Element lines of the exporter's "%f" numbers under ten, with every sign
// pattern, and lines that differ from that form in one place: each number
// as the C library converts it.
TEST(ReadOBJ, UsualElementLinesMatchTheCLibraryConversion) {
    const char* odd[] = {"+1.500000", "12.345678", "1.5000000", "1.500000e1", "1.50000",    "-.500000", "1.5",
                         "-0.000000", "9.999999",  "0.000001",  "00.500000",  "1.500000E2", "1.5e+001", "-2.5E-001"};
    // Forms after which the next number would not be read: only ever last.
    const char* lastodd[] = {"1,500000", "2x500000", "1.50000x", "-3.14159-"};
    const char* separators[] = {"\t", "  ", " \t"};
    const char* ends[] = {"\r\n", " \n", " 7\n", "\t\n", "#\n"};
    std::mt19937 random(11);
    std::string text;
    std::vector<std::string> numbers[3];  // v, vt, vn as they should read, in file order
    const char* keywords[] = {"v", "vt", "vn"};
    for (int line = 0; line < 3000; ++line) {
        const int kind = static_cast<int>(random() % 3);
        const int count = kind == 1 ? 2 : 3;
        // A third of the lines differ in one place: a number, a separator,
        // the line end, the last number, or a separator that is no blank
        // (the numbers from there on are not read and stay 0).
        const int change = random() % 3 == 0 ? static_cast<int>(random() % 5) : -1;
        const int where = change == 3 ? count - 1 : change == 4 ? 1 : static_cast<int>(random() % count);
        text += keywords[kind];
        for (int i = 0; i < count; ++i) {
            char number[32];
            std::snprintf(number, sizeof number, "%.6f", (static_cast<double>(random()) / random.max() - 0.5) * 20);
            std::string written = number;
            if (change == 0 && i == where) written = odd[random() % (sizeof odd / sizeof *odd)];
            if (change == 3 && i == where) written = lastodd[random() % (sizeof lastodd / sizeof *lastodd)];
            text += (change == 1 && i == where   ? separators[random() % 3]
                     : change == 4 && i == where ? ","
                                                 : " ") +
                    written;
            numbers[kind].push_back(change == 4 && i >= where ? "0" : written);
        }
        text += change == 2 ? ends[random() % (sizeof ends / sizeof *ends)] : "\n";
    }
    text += "# " + std::string(100, '.') + "\n";
    TempDir dir;
    KivModel* model = readText(dir, text);
    const float* arrays[3] = {model->vertices, model->texcoords, model->normals};
    const unsigned int counts[3] = {model->vertexcount, model->texcoordcount, model->normalcount};
    for (int kind = 0; kind < 3; ++kind) {
        const int width = kind == 1 ? 2 : 3;
        ASSERT_EQ(counts[kind] * width, numbers[kind].size()) << keywords[kind];
        for (size_t i = 0; i < numbers[kind].size(); ++i) {
            const std::string& written = numbers[kind][i];
            float expected = std::strtof(written.c_str(), nullptr);
            float got = arrays[kind][width + i];
            EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0)
                << keywords[kind] << " number " << i << " \"" << written << "\" read as " << got;
        }
    }
    kivDeleteModel(model);
}

TEST(ReadOBJ, GroupsInListOrderWithTheirTriangles) {
    TempDir dir;
    KivModel* model = readText(dir, elements(3, 0, 0) +
                                        "f 1 2 3\ng cube\nf 1 2 3\ng a b\nf 1 2 3\ng cube\nf 1 2 3\nf 1 2 3\n"
                                        "g\nf 1 2 3\ng\tx\ng cube\r\nf 1 2 3\n");
    EXPECT_EQ(groupList(model), "[\tx] 0:\n[] 0: 5\n[ a b] 0: 2\n[ cube] 0: 1 3 4 6\n[default] 0: 0\n");
    EXPECT_EQ(model->groupcount, 5u);
    expectSound(model);
    kivDeleteModel(model);

    model = readText(dir, elements(3, 0, 0) + "f 1 2 3\nf 3 2 1\n");
    EXPECT_EQ(groupList(model), "[default] 0: 0 1\n");
    kivDeleteModel(model);
}

// A g line longer than the 127 characters a rest-of-line read takes: the name
// is those characters less the last, and what stands beyond is read on as
// tokens (here a face).
// The rest of a line as names are read, against its definition byte by
// byte: up to 127 characters, the line end kept, a CRLF pair the line end
// as one character, a lone carriage return a character like any other.
TEST(ReadOBJ, RestOfLineAsReadByteByByte) {
    using kiv::internal::Scanner;
    using kiv::internal::TOKEN_LIMIT;
    auto byteByByte = [](Scanner& s, char* line) {
        size_t length = 0;
        while (s.p < s.end && length < TOKEN_LIMIT) {
            char c = *s.p++;
            if (c == '\r' && s.p < s.end && *s.p == '\n') {
                ++s.p;
                c = '\n';
            }
            line[length++] = c;
            if (c == '\n') break;
        }
        line[length] = '\0';
        return length;
    };
    std::vector<std::string> texts = {"", "\n", "\r\n", "\r", "a\rb\n", "name", "name\r", "name\r\nnext\n"};
    for (size_t n : {125, 126, 127, 128, 129})
        for (const char* end : {"\n", "\r\n", "\r", "", "\r\r\n"})
            texts.push_back(std::string(n, 'x') + end + "tail\n");
    for (size_t n : {126, 127, 128}) texts.push_back(std::string(n, 'x'));
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        for (size_t from = 0; from <= text.size(); from += text.size() > 8 ? 61 : 1) {
            Scanner fast{text.data(), text.data() + from, text.data() + text.size()};
            Scanner slow = fast;
            char got[TOKEN_LIMIT + 1], expected[TOKEN_LIMIT + 1];
            const size_t length = kiv::internal::readRestOfLine(fast, got);
            EXPECT_EQ(length, byteByByte(slow, expected));
            EXPECT_STREQ(got, expected);
            EXPECT_EQ(fast.p, slow.p);
        }
    }
}

TEST(ReadOBJ, LongLinesAreCutAt127Characters) {
    TempDir dir;
    std::string longname(126, 'n');
    KivModel* model = readText(dir, elements(3, 0, 0) + "g " + longname + "f 1 2 3\n");
    std::string expected = " " + longname.substr(0, 125);
    EXPECT_EQ(groupList(model), "[" + expected + "] 0: 0\n[default] 0:\n");
    kivDeleteModel(model);

    // Skipped lines (a comment, an unknown keyword) are skipped whole, however long.
    model = readText(
        dir, elements(3, 0, 0) + "#" + std::string(200, 'c') + " f 1 2 3\no" + std::string(300, 'x') + " f 1 2 3\n");
    EXPECT_EQ(model->trianglecount, 0u);
    kivDeleteModel(model);
}

TEST(ReadOBJ, MaterialsAssignedToGroups) {
    TempDir dir;
    dir.write("a.mtl", "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n");
    dir.write("b.mtl", "newmtl green\n");
    // usemtl before mtllib, on the group "default"; the current material
    // carries over to the next group; a usemtl after a group's faces changes
    // nothing when no face follows it.
    KivModel* model = readText(dir, elements(3, 0, 0) +
                                        "usemtl blue\nf 1 2 3\nmtllib a.mtl\ng one\nf 1 2 3\ng two\nusemtl red\n"
                                        "f 1 2 3\ng one\nusemtl  \tblue \t\n");
    EXPECT_EQ(groupList(model), "[ two] 1: 2\n[ one] 2: 1\n[default] 2: 0\n");
    EXPECT_STREQ(model->libraryname, "a.mtl");
    EXPECT_EQ(model->materialcount, 3u);
    kivDeleteModel(model);

    // Two names on the line: the second; a later mtllib replaces the first.
    model = readText(dir, "mtllib a.mtl b.mtl\n");
    EXPECT_STREQ(model->libraryname, "b.mtl");
    EXPECT_EQ(model->materialcount, 2u);
    kivDeleteModel(model);
    model = readText(dir, "mtllib a.mtl\nmtllib b.mtl\ng x\nusemtl green\n");
    EXPECT_STREQ(model->libraryname, "b.mtl");
    ASSERT_EQ(model->materialcount, 2u);
    EXPECT_STREQ(model->materials[1].name, "green");
    EXPECT_EQ(model->groups->material, 1u);
    kivDeleteModel(model);

    // The library is looked up beside the OBJ file, a ".." in its name as given.
    makeDirectory(dir.file("sub"));
    model = readText(dir, "mtllib ../a.mtl\n", "sub/model.obj");
    EXPECT_EQ(model->materialcount, 3u);
    kivDeleteModel(model);
}

// The two passes called on their own, as a caller of kivFirstPass and
// kivSecondPass runs them (without the counting pass's notes).
KivModel* readByPasses(const std::string& text, const std::string& path) {
    KivModel* model = static_cast<KivModel*>(std::calloc(1, sizeof(KivModel)));
    model->sourcepath = copyString(path.c_str());
    KivError error{};
    EXPECT_TRUE(kivFirstPass(model, text.data(), text.size(), &error)) << error.message;
    EXPECT_TRUE(kiv::internal::allocateArrays(model, &error)) << error.message;
    EXPECT_TRUE(kivSecondPass(model, text.data(), text.size(), &error)) << error.message;
    return model;
}

// One material per group: a usemtl that changes the material of a group
// holding triangles sends the faces after it to a group of the same name
// under that material (found again, or made at the head of the list); a
// group still empty takes the current material at once. The counting pass
// decides by the usemtl text alone, the filling pass alike; the passes
// called on their own give the same model.
TEST(ReadOBJ, OneMaterialPerGroupTheFacesDecide) {
    TempDir dir;
    dir.write("a.mtl", "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n");
    const std::string v = elements(3, 0, 0);
    struct Case {
        const char* name;
        std::string text;
        const char* groups;
        const char* output;
    } cases[] = {
        {"one group, several materials",
         "mtllib a.mtl\n" + v + "g box\nusemtl red\nf 1 2 3\nf 1 2 3\nusemtl blue\nf 1 2 3\nusemtl red\nf 1 2 3\n",
         "[ box] 2: 2\n[ box] 1: 0 1 3\n[default] 0:\n", ""},
        {"usemtl before any face, carried to the next group",
         "mtllib a.mtl\n" + v + "usemtl blue\nf 1 2 3\ng one\nf 1 2 3\n", "[ one] 2: 1\n[default] 2: 0\n", ""},
        {"g back to earlier groups under other materials",
         "mtllib a.mtl\n" + v +
             "g a\nusemtl red\nf 1 2 3\ng b\nusemtl blue\nf 1 2 3\ng a\nf 1 2 3\ng b\nf 1 2 3\ng a\nusemtl red\n"
             "f 1 2 3\n",
         "[ a] 2: 2\n[ b] 2: 1 3\n[ a] 1: 0 4\n[default] 0:\n", ""},
        {"usemtl before mtllib", v + "usemtl red\nf 1 2 3\nmtllib a.mtl\nusemtl blue\nf 1 2 3\n",
         "[default] 2: 1\n[default] 1: 0\n", ""},
        {"one usemtl per group, as always",
         "mtllib a.mtl\n" + v + "g a\nusemtl red\nf 1 2 3\nf 1 2 3\ng b\nusemtl blue\nf 1 2 3\ng c\nf 1 2 3\n",
         "[ c] 2: 3\n[ b] 2: 2\n[ a] 1: 0 1\n[default] 0:\n", ""},
        {"a usemtl after the last face changes no group",
         "mtllib a.mtl\n" + v + "g a\nusemtl red\nf 1 2 3\nusemtl blue\n", "[ a] 1: 0\n[default] 0:\n", ""},
        {"unknown names told apart by their text, each line noticed",
         "mtllib a.mtl\n" + v + "g a\nusemtl x\nf 1 2 3\nusemtl y\nf 1 2 3\nusemtl x\nf 1 2 3\n",
         "[ a] 0: 1\n[ a] 0: 0 2\n[default] 0:\n",
         "kivFindMaterial():  can't find material \"x\".\nkivFindMaterial():  can't find material \"y\".\n"
         "kivFindMaterial():  can't find material \"x\".\n"},
        {"a group of another name between, and a bare g",
         "mtllib a.mtl\n" + v + "usemtl red\nf 1 2 3\ng\nusemtl blue\nf 1 2 3\ng x\nf 1 2 3\ng\nf 1 2 3\n",
         "[ x] 2: 2\n[] 2: 1 3\n[default] 1: 0\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write("model.obj", c.text);
        testing::internal::CaptureStdout();
        KivModel* model = kivReadOBJ(path.c_str());
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(groupList(model), c.groups);
        expectSound(model);
        testing::internal::CaptureStdout();
        KivModel* alone = readByPasses(c.text, path);
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(groupList(alone), c.groups);
        EXPECT_EQ(triangleList(alone), triangleList(model));
        kivDeleteModel(alone);
        kivDeleteModel(model);
    }
}

TEST(ReadOBJ, UnknownMaterialNamesFallBackToDefault) {
    TempDir dir;
    dir.write("a.mtl", "newmtl red\n");
    struct Case {
        const char* text;
        const char* output;
        unsigned int material;
    } cases[] = {
        {"usemtl red\n", "kivFindMaterial():  can't find material \"red\".\n", 0},
        {"mtllib a.mtl\nusemtl red\n", "", 1},
        {"mtllib a.mtl\nusemtl Red\n", "kivFindMaterial():  can't find material \"Red\".\n", 0},
        {"mtllib a.mtl\nusemtl red\r\n", "", 1},
        {"mtllib a.mtl\nusemtl red metal\n", "kivFindMaterial():  can't find material \"red metal\".\n", 0},
        {"mtllib a.mtl\nusemtl \n", "kivFindMaterial():  can't find material \"\".\n", 0},
        {"mtllib a.mtl\nusemtl\r\n", "kivFindMaterial():  can't find material \"\".\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        testing::internal::CaptureStdout();
        KivModel* model = readText(dir, c.text);
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(model->groups->material, c.material);
        kivDeleteModel(model);
    }
}

TEST(ReadOBJ, CarriageReturnLineEndsReadLikeLineFeeds) {
    TempDir dir;
    dir.write("a.mtl", "newmtl red\r\nKd 1 0 0\r\n");
    std::string text = elements(4, 2, 2) + "mtllib a.mtl\ng cube\nusemtl red\nf 1/1/1 2/2/2 3/1/2 4/2/1\ng\nf 1 2 3\n";
    KivModel* lf = readText(dir, text);
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    KivModel* model = readText(dir, crlf, "crlf.obj");
    EXPECT_STREQ(model->libraryname, "a.mtl");
    EXPECT_EQ(groupList(model), groupList(lf));
    EXPECT_EQ(groupList(model), "[] 1: 2\n[ cube] 1: 0 1\n[default] 0:\n");
    EXPECT_EQ(triangleList(model), triangleList(lf));
    EXPECT_EQ(model->vertexcount, 4u);
    kivDeleteModel(model);
    kivDeleteModel(lf);

    // Lone carriage returns end no line: the whole file is the first line.
    model = readText(dir, "v 1 2 3\rv 4 5 6\rf 1 2 2\rg x\r");
    EXPECT_EQ(model->vertexcount, 1u);
    EXPECT_EQ(model->trianglecount, 0u);
    expectSound(model);
    kivDeleteModel(model);
}

// A UTF-8 byte-order mark at the start of the text is passed over by both
// passes, the line numbers as without it; one anywhere else is text.
TEST(ReadOBJ, ByteOrderMarkAtTheStartIsPassedOver) {
    const std::string mark = "\xEF\xBB\xBF";
    const std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\ng a\nf 1 2 3\nf 3 2 1\n";
    KivError error{};
    KivModel* plain = kivParseOBJ(text.data(), text.size(), "plain.obj", &error);
    KivModel* marked = kivParseOBJ((mark + text).data(), text.size() + 3, "marked.obj", &error);
    ASSERT_NE(marked, nullptr) << error.message;
    EXPECT_EQ(marked->vertexcount, 3u);
    EXPECT_EQ(groupList(marked), groupList(plain));
    EXPECT_EQ(triangleList(marked), triangleList(plain));
    kivDeleteModel(marked);
    kivDeleteModel(plain);

    // The counting pass alone.
    KivModel* counted = makeModel({}, {});
    const std::string both = mark + text;
    EXPECT_TRUE(kivFirstPass(counted, both.data(), both.size(), &error));
    EXPECT_EQ(counted->vertexcount, 3u);
    EXPECT_EQ(counted->trianglecount, 2u);
    kivDeleteModel(counted);

    // Failures name the lines they would name without the mark.
    const std::string failing = mark + "v 0 0 0\n\nf 1 1 2\n";
    EXPECT_EQ(kivParseOBJ(failing.data(), failing.size(), "marked.obj", &error), nullptr);
    EXPECT_EQ(error.line, 3u);
    EXPECT_STREQ(error.message, "kivReadOBJ() failed: \"marked.obj\" line 3: vertex index 2 out of range.\n");

    // A mark alone is an empty text; a mark on a later line or a mark cut
    // short is part of the word it stands before, so its line is skipped.
    const struct {
        std::string text;
        unsigned int vertices;
    } others[] = {{mark, 0}, {"v 0 0 0\n" + mark + "v 1 0 0\n", 1}, {"\xEF\xBBv 1 0 0\nv 1 0 0\n", 1}};
    for (const auto& other : others) {
        KivModel* model = kivParseOBJ(other.text.data(), other.text.size(), "other.obj", &error);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->vertexcount, other.vertices);
        kivDeleteModel(model);
    }
}

// Lines that make the filling pass meet what the counting pass did not count,
// or miss what it counted: nothing is stored past the counted sizes and the
// groups still hold exactly the triangles stored.
TEST(ReadOBJ, PassesThatDisagreeStoreNothingBeyondTheCounts) {
    TempDir dir;
    dir.write("a.mtl", "");
    struct Case {
        const char* name;
        std::string text;
        const char* triangles;
        const char* groups;
    } cases[] = {
        {"face after a vertex", "v 0 0 0\nv 1 0 0\nv 0 1 0 f\n1 2 3\nf 1 2 3\n", "1/0/0 2/0/0 3/0/0",
         "[default] 0: 0\n"},
        {"vertex after a normal", "v 0 0 0\nvn 0 0 1 v\n7 8 9\nf 1 1 1\n", "1/0/0 1/0/0 1/0/0", "[default] 0: 0\n"},
        {"face after a group the counting pass skipped", "v 0 0 0\ng a\nf 1 1 1\nvt 0 0 f 1 1 1 g b\nf 1 1 1\n",
         "1/0/0 1/0/0 1/0/0 | 1/0/0 1/0/0 1/0/0", "[ a] 0: 0 1\n[default] 0:\n"},
        {"face the filling pass skips", "v 0 0 0\nmtllib a.mtl" + std::string(130, ' ') + "f 1 1 1\nf 1 1 1\n",
         "1/0/0 1/0/0 1/0/0", "[default] 0: 0\n"},
        // Only the filling pass meets the second "g a": the face after it
        // stays where the counting pass counted it.
        {"group line only the filling pass meets", "v 0 0 0\ng a\nf 1 1 1\ng b\nf 1 1 1\nvt 0 0 g a\nf 1 1 1\n",
         "1/0/0 1/0/0 1/0/0 | 1/0/0 1/0/0 1/0/0 | 1/0/0 1/0/0 1/0/0", "[ b] 0: 1 2\n[ a] 0: 0\n[default] 0:\n"},
    };
    // Each alone, and with enough text after it for the whole-line masks
    // (whose notes from the counting pass name faces the filling pass may
    // never meet).
    const std::string trailer = "# " + std::string(200, '.') + "\n";
    for (const Case& c : cases)
        for (const std::string& after : {std::string(), trailer}) {
            SCOPED_TRACE(c.name + after);
            KivModel* model = readText(dir, c.text + after);
            EXPECT_EQ(triangleList(model), c.triangles);
            EXPECT_EQ(groupList(model), c.groups);
            expectSound(model);
            kivDeleteModel(model);
        }
}

// The public entry point ends the process: status 1, the exact message on
// its stream and nothing on the other. The children start afresh
// ("threadsafe" style): a forked child that exits would also run the
// destructors of fixtures the parent holds, and remove their files. So the
// child rebuilds the test's files in a directory of its own, and paths are
// given relative to it.
struct FreshDeathTestChildren {
    std::string saved = GTEST_FLAG_GET(death_test_style);
    FreshDeathTestChildren() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    ~FreshDeathTestChildren() { GTEST_FLAG_SET(death_test_style, saved); }
};

std::string childDirectory;

// In the child: work in the test's directory, and remove it at the exit.
void enterForExit(const TempDir& dir) {
    childDirectory = dir.path;
    std::atexit([] { removeTree(childDirectory); });
    if (!changeDirectory(dir.path)) std::abort();
}

// Standard output into the stream the death test reads, standard error away.
// (The fresh child's test main has already printed its banner there.)
void swapStreams() {
#ifdef _WIN32
    int captured = _dup(2);
    int null = _open(nullDevice, _O_WRONLY);
    _dup2(null, 2);
    _dup2(captured, 1);
#else
    int captured = dup(2);
    int null = open(nullDevice, O_WRONLY);
    dup2(null, 2);
    dup2(captured, 1);
#endif
}

void expectExit(const TempDir& dir, const std::string& name, const std::string& toStderr, const std::string& toStdout) {
    EXPECT_EXIT(
        {
            enterForExit(dir);
            if (!std::freopen(nullDevice, "w", stdout)) std::abort();
            kivReadOBJ(name.c_str());
            std::exit(0);
        },
        testing::ExitedWithCode(1), exactly(toStderr));
    EXPECT_EXIT(
        {
            enterForExit(dir);
            swapStreams();
            kivReadOBJ(name.c_str());
            std::exit(0);
        },
        testing::ExitedWithCode(1), exactlyAfterBanner(toStdout));
}

TEST(ReadOBJExit, UnreadableFile) {
    FreshDeathTestChildren fresh;
    TempDir dir;
    expectExit(dir, "missing.obj", "kivReadOBJ() failed: can't open data file \"missing.obj\".\n", "");
}

TEST(ReadOBJExit, UnknownVertexKeyword) {
    FreshDeathTestChildren fresh;
    TempDir dir;
    std::string longtoken = "vq" + std::string(200, 'q');
    const std::pair<std::string, std::string> cases[] = {
        {"v 0 0 0\nvp 0.5 0.5\n", "vp"},
        {"# x\nvx\n", "vx"},
        {longtoken + "\n", longtoken.substr(0, 127)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        dir.write("model.obj", c.first);
        expectExit(dir, "model.obj", "", "kivFirstPass(): Unknown token \"" + c.second + "\".\n");
    }
}

TEST(ReadOBJExit, MissingMaterialLibrary) {
    FreshDeathTestChildren fresh;
    TempDir dir;
    makeDirectory(dir.file("sub"));
    dir.write("sub/model.obj", "mtllib ../none.mtl\n");
    expectExit(dir, "sub/model.obj", "kivReadMTL() failed: can't open material file \"sub/../none.mtl\".\n", "");
}

TEST(ReadOBJExit, IndicesOutsideTheirArrays) {
    FreshDeathTestChildren fresh;
    TempDir dir;
    const std::string header = elements(3, 2, 2);  // lines 1 to 7
    const std::pair<std::string, std::string> cases[] = {
        {"f 0 1 2\n", "vertex index 0"},
        {"f 1 2 4\n", "vertex index 4"},
        {"f 1 2 -4\n", "vertex index -4"},
        {"f 1 2 99999999999\n", "vertex index 99999999999"},
        {"f 1 2 -2147483649\n", "vertex index -2147483649"},
        {"f 1/1/1 2/2/2 4/1/1\n", "vertex index 4"},
        {"f\n", "vertex index 0"},
        {"f x y z\n", "vertex index 0"},
    };
    // Each alone, and with enough text after it for the whole-line masks.
    const std::string trailer = "# " + std::string(200, '.') + "\n";
    for (const auto& c : cases)
        for (const std::string& after : {std::string(), trailer}) {
            SCOPED_TRACE(c.first + after);
            dir.write("model.obj", header + c.first + after);
            expectExit(dir, "model.obj", "kivReadOBJ() failed: \"model.obj\" line 8: " + c.second + " out of range.\n",
                       "");
        }
    // A face right after another is reported on its own line.
    for (const std::string& after : {std::string(), trailer}) {
        dir.write("model.obj", header + "f 1 2 3\nf 2 3 1\nf x y z\n" + after);
        expectExit(dir, "model.obj", "kivReadOBJ() failed: \"model.obj\" line 10: vertex index 0 out of range.\n", "");
    }
    // A face that has dropped its normals is refused all the same for a bad
    // vertex, and the file gets no warning.
    dir.write("model.obj", header + "f 1//9 2//1 3//1 5//1\n");
    expectExit(dir, "model.obj", "kivReadOBJ() failed: \"model.obj\" line 8: vertex index 5 out of range.\n", "");
}

// Every number of a long plain face checked against its own array: one past
// the end in any slot of any corner is caught, even where it would fit
// another array (a vertex refused, a texture coordinate or normal dropped
// from the whole face), and the last element of each is taken.
TEST(ReadOBJ, PlainFacesCheckEachIndexAgainstItsOwnArray) {
    struct Form {
        const char* name;
        std::vector<int> slots;  // 0 vertex, 1 texture coordinate, 2 normal
    };
    const Form forms[] = {{"v", {0}}, {"v/t", {0, 1}}, {"v//n", {0, 2}}, {"v/t/n", {0, 1, 2}}};
    const std::string trailer = "# " + std::string(200, '.') + "\n";
    // Counts such that one past each array lies inside a larger one.
    for (const std::vector<int>& counts : {std::vector<int>{5, 9, 7}, std::vector<int>{9, 5, 7}}) {
        const std::string header = elements(counts[0], counts[1], counts[2]);
        const unsigned int faceline = static_cast<unsigned int>(counts[0] + counts[1] + counts[2] + 1);
        for (const Form& form : forms)
            for (int corner = 0; corner < 6; ++corner)
                for (int slot : form.slots)
                    for (int past : {0, 1}) {
                        std::string face = "f";
                        for (int k = 0; k < 6; ++k) {
                            face += " ";
                            for (size_t j = 0; j < form.slots.size(); ++j) {
                                int s = form.slots[j];
                                int value = k == corner && s == slot ? counts[s] + past : 1 + k % 2;
                                const char* slash = s == 2 && form.slots.size() == 2 ? "//" : "/";
                                face += (j ? slash : "") + std::to_string(value);
                            }
                        }
                        SCOPED_TRACE(face);
                        const std::string text = header + face + "\n" + trailer;
                        KivError error;
                        testing::internal::CaptureStdout();
                        KivModel* model = kivParseOBJ(text.data(), text.size(), "memory.obj", &error);
                        const std::string printed = testing::internal::GetCapturedStdout();
                        if (past && slot == 0) {
                            EXPECT_EQ(model, nullptr);
                            EXPECT_EQ(std::string(error.message),
                                      "kivReadOBJ() failed: \"memory.obj\" line " + std::to_string(faceline) +
                                          ": vertex index " + std::to_string(counts[0] + 1) + " out of range.\n");
                        } else if (past) {
                            // The whole face loses that family, and only that one.
                            ASSERT_NE(model, nullptr);
                            ASSERT_EQ(model->trianglecount, 4u);
                            for (unsigned int i = 0; i < 4; ++i) {
                                const KivTriangle& t = model->triangles[i];
                                const unsigned int* slots[3] = {t.vertexindices, t.texcoordindices, t.normalindices};
                                for (int s : form.slots)
                                    for (int k = 0; k < 3; ++k) {
                                        if (s == slot)
                                            EXPECT_EQ(slots[s][k], 0u);
                                        else
                                            EXPECT_GT(slots[s][k], 0u);
                                    }
                            }
                            EXPECT_EQ(
                                printed,
                                std::string("kivReadOBJ() warning: \"memory.obj\": texture coordinates dropped from ") +
                                    (slot == 1 ? "1 face" : "0 faces") + ", normals from " +
                                    (slot == 2 ? "1 face" : "0 faces") +
                                    " (index 0 or out of range), the first on line " + std::to_string(faceline) +
                                    ".\n");
                        } else {
                            ASSERT_NE(model, nullptr);
                            ASSERT_EQ(model->trianglecount, 4u);
                            const KivTriangle& t = model->triangles[corner < 2 ? 0 : corner - 2];
                            const unsigned int* slots[3] = {t.vertexindices, t.texcoordindices, t.normalindices};
                            EXPECT_EQ(slots[slot][corner < 2 ? corner : 2], static_cast<unsigned int>(counts[slot]));
                            EXPECT_EQ(printed, "");
                        }
                        if (model) kivDeleteModel(model);
                    }
    }
}

// A texture-coordinate or normal index that is 0 or outside its array (after
// negative ones are resolved) drops that family from its whole face; the
// file gets one warning on the standard output. Every entry point gives the
// same model and the same warning.
struct DanglingCase {
    const char* name;
    const char* faces;  // after 3 vertices, 2 texture coordinates, 2 normals (lines 1 to 7)
    const char* triangles;
    const char* warning;  // after the file name, empty for none
};

const DanglingCase danglingCases[] = {
    {"normal out of range", "f 1/1/1 2/2/2 3/1/3\n", "1/1/0 2/2/0 3/1/0",
     "texture coordinates dropped from 0 faces, normals from 1 face (index 0 or out of range), the first on line 8."},
    {"texture coordinate out of range", "f 1/1/1 2/3/2 3/1/1\n", "1/0/1 2/0/2 3/0/1",
     "texture coordinates dropped from 1 face, normals from 0 faces (index 0 or out of range), the first on line 8."},
    {"both", "f 1/9/1 2/2/9 3/1/1\n", "1/0/0 2/0/0 3/0/0",
     "texture coordinates dropped from 1 face, normals from 1 face (index 0 or out of range), the first on line 8."},
    {"index 0", "f 1//1 2//0 3//2\n", "1/0/0 2/0/0 3/0/0",
     "texture coordinates dropped from 0 faces, normals from 1 face (index 0 or out of range), the first on line 8."},
    {"a normal no corner supplied", "f 1// 2//1 3//1\n", "1/0/0 2/0/0 3/0/0",
     "texture coordinates dropped from 0 faces, normals from 1 face (index 0 or out of range), the first on line 8."},
    {"negative beyond the start", "f 1/-3 2/-1 3/-2\n", "1/0/0 2/0/0 3/0/0",
     "texture coordinates dropped from 1 face, normals from 0 faces (index 0 or out of range), the first on line 8."},
    {"the last corner drops it from the whole fan", "f 1/1/1 2/2/2 3/1/1 1/2/-5\n",
     "1/1/0 2/2/0 3/1/0 | 1/1/0 3/1/0 1/2/0",
     "texture coordinates dropped from 0 faces, normals from 1 face (index 0 or out of range), the first on line 8."},
    {"only the faces that dangle, counted, the first line named",
     "f 1/1/1 2/2/2 3/1/1\nf 1/1/1 2/2/2 3/1/7\n\nf 1/5/1 2/2/2 3/1/1\nf 3/2/2 2/1/1 1/1/1\nf 1/1/3 2/1/1 3/1/1\n",
     "1/1/1 2/2/2 3/1/1 | 1/1/0 2/2/0 3/1/0 | 1/0/1 2/0/2 3/0/1 | 3/2/2 2/1/1 1/1/1 | 1/1/0 2/1/0 3/1/0",
     "texture coordinates dropped from 1 face, normals from 2 faces (index 0 or out of range), the first on line 9."},
    {"relative indices inside stay", "f 1/-1/-2 2/-2/-1 3/1/1\n", "1/2/1 2/1/2 3/1/1", ""},
};

TEST(ReadOBJ, DanglingTextureAndNormalIndicesDropTheirFamilyFromTheFace) {
    TempDir dir;
    const std::string header = elements(3, 2, 2);
    // Each alone, and with enough text after it for the plain-line masks.
    const std::string trailer = "# " + std::string(200, '.') + "\n";
    for (const DanglingCase& c : danglingCases)
        for (const std::string& after : {std::string(), trailer}) {
            SCOPED_TRACE(std::string(c.name) + (after.empty() ? "" : ", text after it"));
            const std::string text = header + c.faces + after;
            const std::string path = dir.write("model.obj", text);
            const std::string warning =
                *c.warning ? "kivReadOBJ() warning: \"" + path + "\": " + c.warning + "\n" : std::string();

            testing::internal::CaptureStdout();
            KivModel* read = kivReadOBJ(path.c_str());
            EXPECT_EQ(testing::internal::GetCapturedStdout(), warning);
            EXPECT_EQ(triangleList(read), c.triangles);
            EXPECT_EQ(read->texcoordcount, 2u);
            EXPECT_EQ(read->normalcount, 2u);
            expectSound(read);

            KivError error;
            testing::internal::CaptureStdout();
            KivModel* checked = kivReadOBJChecked(path.c_str(), &error);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), warning);
            ASSERT_NE(checked, nullptr);
            EXPECT_EQ(triangleList(checked), c.triangles);

            testing::internal::CaptureStdout();
            KivModel* parsed = kivParseOBJ(text.data(), text.size(), path.c_str(), &error);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), warning);
            ASSERT_NE(parsed, nullptr);
            EXPECT_EQ(triangleList(parsed), c.triangles);
            EXPECT_EQ(groupList(parsed), groupList(read));

            kivDeleteModel(read);
            kivDeleteModel(checked);
            kivDeleteModel(parsed);
        }
}

// A file without normals or texture coordinates whose faces name them: every
// face drops them, the triangles keep their vertices.
TEST(ReadOBJ, FacesNamingAFamilyTheFileLacks) {
    TempDir dir;
    const std::string path = dir.write("model.obj", elements(3, 0, 0) + "f 1//1 2//1 3//1\nf 1/1 2/1 3/1\nf 3 2 1\n");
    testing::internal::CaptureStdout();
    KivModel* model = kivReadOBJ(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "kivReadOBJ() warning: \"" + path +
                  "\": texture coordinates dropped from 1 face, normals from 1 face (index 0 or out of range), the "
                  "first on line 4.\n");
    EXPECT_EQ(triangleList(model), "1/0/0 2/0/0 3/0/0 | 1/0/0 2/0/0 3/0/0 | 3/0/0 2/0/0 1/0/0");
    EXPECT_EQ(model->normals, nullptr);
    EXPECT_EQ(model->texcoords, nullptr);
    expectSound(model);
    kivDeleteModel(model);
}

// The non-exiting entry point reports the same failures and releases what it
// allocated (the sanitizer build checks for leaks).
TEST(ReadOBJChecked, ReportsInsteadOfExiting) {
    TempDir dir;
    dir.write("a.mtl", "newmtl red\n");
    KivError error;
    std::string path = dir.write("model.obj", "mtllib a.mtl\nv 0 0 0\ng x\n\nf 1 1 2\n");
    EXPECT_EQ(kivReadOBJChecked(path.c_str(), &error), nullptr);
    EXPECT_EQ(error.status, 1);
    EXPECT_FALSE(error.tostdout);
    EXPECT_EQ(error.line, 5u);
    EXPECT_EQ(std::string(error.message),
              "kivReadOBJ() failed: \"" + path + "\" line 5: vertex index 2 out of range.\n");

    path = dir.write("model.obj", "v 0 0 0\n\nvz\n");
    EXPECT_EQ(kivReadOBJChecked(path.c_str(), &error), nullptr);
    EXPECT_TRUE(error.tostdout);
    EXPECT_EQ(error.line, 3u);
    EXPECT_STREQ(error.message, "kivFirstPass(): Unknown token \"vz\".\n");

    const char text[] = "v 1 2 3\nf 1 1 1";
    KivModel* model = kivParseOBJ(text, sizeof text - 1, "memory.obj", &error);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->trianglecount, 1u);
    kivDeleteModel(model);
}

}  // namespace
