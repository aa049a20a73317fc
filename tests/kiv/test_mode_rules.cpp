// The mode rules drawing and writing share: for each rule both operations'
// exact warning, the order the rules apply in, and that the two operations
// never disagree on a mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kiv/kiv.h"
#include "kiv/mode_rules.h"

namespace {

using kiv::internal::adjustMode;
using kiv::internal::MODE_FOR_DRAWING;
using kiv::internal::MODE_FOR_WRITING;
using kiv::internal::ModeUser;

// The seven rules' warnings, drawing's then writing's.
const char* const warnings[7][2] = {
    {"kivDraw() warning: flat render mode requested with no facet normals defined.\n",
     "kivWriteOBJ() warning: flat normal output requested with no facet normals defined.\n"},
    {"kivDraw() warning: smooth render mode requested with no normals defined.\n",
     "kivWriteOBJ() warning: smooth normal output requested with no normals defined.\n"},
    {"kivDraw() warning: texture render mode requested with no texture coordinates defined.\n",
     "kivWriteOBJ() warning: texture coordinate output requested with no texture coordinates defined.\n"},
    {"kivDraw() warning: flat render mode requested and smooth render mode requested (using smooth).\n",
     "kivWriteOBJ() warning: flat normal output requested and smooth normal output requested (using smooth).\n"},
    {"kivDraw() warning: color render mode requested with no materials defined.\n",
     "kivWriteOBJ() warning: color output requested with no colors (materials) defined.\n"},
    {"kivDraw() warning: material render mode requested with no materials defined.\n",
     "kivWriteOBJ() warning: material output requested with no materials defined.\n"},
    {"kivDraw() warning: color and material render mode requested using only material mode.\n",
     "kivWriteOBJ() warning: color and material output requested outputting only materials.\n"},
};

enum Parts { FACETS = 1, NORMALS = 2, TEXCOORDS = 4, MATERIALS = 8, EMPTY_TABLE = 16, EVERY_PART = 15 };

// A model that holds the given parts; only the pointers and the material
// count matter to the rules. EMPTY_TABLE: a material block with no entries.
struct PartsModel {
    KivModel model{};
    float slot[3] = {0, 0, 0};
    KivMaterial material{};
    explicit PartsModel(int parts) {
        if (parts & FACETS) model.facetnorms = slot;
        if (parts & NORMALS) model.normals = slot;
        if (parts & TEXCOORDS) model.texcoords = slot;
        if (parts & (MATERIALS | EMPTY_TABLE)) model.materials = &material;
        if (parts & MATERIALS) model.materialcount = 1;
    }
};

struct Adjusted {
    unsigned int mode;
    std::string out;
};

Adjusted adjust(int parts, unsigned int mode, ModeUser user) {
    PartsModel m(parts);
    testing::internal::CaptureStdout();
    unsigned int result = adjustMode(&m.model, mode, user);
    return Adjusted{result, testing::internal::GetCapturedStdout()};
}

std::string warningsOf(const std::vector<int>& rules, ModeUser user) {
    std::string text;
    for (int rule : rules) text += warnings[rule][user];
    return text;
}

struct Row {
    const char* name;
    unsigned int mode;
    int parts;
    std::vector<int> rules;  // the rules that apply, 0-based, in order
    unsigned int result;
};

const unsigned int ALL = KIV_FLAT | KIV_SMOOTH | KIV_TEXTURE | KIV_COLOR | KIV_MATERIAL;

const Row rows[] = {
    {"flat without facet normals", KIV_FLAT, EVERY_PART & ~FACETS, {0}, KIV_NONE},
    {"smooth without normals", KIV_SMOOTH, EVERY_PART & ~NORMALS, {1}, KIV_NONE},
    {"texture without coordinates", KIV_TEXTURE, EVERY_PART & ~TEXCOORDS, {2}, KIV_NONE},
    {"flat and smooth with both", KIV_FLAT | KIV_SMOOTH, EVERY_PART, {3}, KIV_SMOOTH},
    {"flat and smooth, facet normals only", KIV_FLAT | KIV_SMOOTH, FACETS, {1}, KIV_FLAT},
    {"flat and smooth with neither", KIV_FLAT | KIV_SMOOTH, 0, {0, 1}, KIV_NONE},
    {"colour without materials", KIV_COLOR, EVERY_PART & ~MATERIALS, {4}, KIV_NONE},
    {"material without materials", KIV_MATERIAL, EVERY_PART & ~MATERIALS, {5}, KIV_NONE},
    {"material with an empty table", KIV_MATERIAL, EMPTY_TABLE, {5}, KIV_NONE},
    {"colour and material", KIV_COLOR | KIV_MATERIAL, MATERIALS, {6}, KIV_MATERIAL},
    {"colour and material without materials", KIV_COLOR | KIV_MATERIAL, 0, {4, 5}, KIV_NONE},
    {"every bit", ALL, EVERY_PART, {3, 6}, KIV_SMOOTH | KIV_TEXTURE | KIV_MATERIAL},
    {"every bit on a bare model", ALL, 0, {0, 1, 2, 4, 5}, KIV_NONE},
    {"nothing to adjust",
     KIV_SMOOTH | KIV_TEXTURE | KIV_MATERIAL,
     EVERY_PART,
     {},
     KIV_SMOOTH | KIV_TEXTURE | KIV_MATERIAL},
    {"higher bits pass through", 0xFFFFFF00u | KIV_FLAT, FACETS, {}, 0xFFFFFF00u | KIV_FLAT},
};

}  // namespace

// Each case for both operations: the rules that apply, in table order, each
// with the operation's own wording, and the same mode left.
TEST(ModeRules, BothOperationsWarnInTableOrder) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (ModeUser user : {MODE_FOR_DRAWING, MODE_FOR_WRITING}) {
            Adjusted adjusted = adjust(row.parts, row.mode, user);
            EXPECT_EQ(warningsOf(row.rules, user), adjusted.out);
            EXPECT_EQ(row.result, adjusted.mode);
        }
    }
}

// Every mode on every mix of parts: drawing and writing leave the same mode
// after the same rules, warning once for each bit dropped, and what is left
// asks for nothing the model lacks and no two bits that exclude each other.
TEST(ModeRules, DrawingAndWritingNeverDisagree) {
    for (int parts = 0; parts < 32; ++parts) {
        if ((parts & MATERIALS) && (parts & EMPTY_TABLE)) continue;
        for (unsigned int mode = 0; mode < 32; ++mode) {
            SCOPED_TRACE("parts " + std::to_string(parts) + " mode " + std::to_string(mode));
            Adjusted drawing = adjust(parts, mode, MODE_FOR_DRAWING);
            Adjusted writing = adjust(parts, mode, MODE_FOR_WRITING);
            ASSERT_EQ(drawing.mode, writing.mode);
            std::vector<int> applied;
            size_t at = 0;
            for (int rule = 0; rule < 7; ++rule) {
                std::string text = warnings[rule][MODE_FOR_DRAWING];
                if (drawing.out.compare(at, text.size(), text) == 0) {
                    applied.push_back(rule);
                    at += text.size();
                }
            }
            ASSERT_EQ(drawing.out.size(), at) << "a warning out of table order: " << drawing.out;
            EXPECT_EQ(warningsOf(applied, MODE_FOR_WRITING), writing.out);

            unsigned int result = drawing.mode;
            EXPECT_EQ(result & ~mode, 0u);
            EXPECT_EQ(applied.size(), static_cast<size_t>(__builtin_popcount(mode & ~result)));
            EXPECT_FALSE((result & KIV_FLAT) && !(parts & FACETS));
            EXPECT_FALSE((result & KIV_SMOOTH) && !(parts & NORMALS));
            EXPECT_FALSE((result & KIV_TEXTURE) && !(parts & TEXCOORDS));
            EXPECT_FALSE((result & (KIV_COLOR | KIV_MATERIAL)) && !(parts & MATERIALS));
            EXPECT_FALSE((result & KIV_FLAT) && (result & KIV_SMOOTH));
            EXPECT_FALSE((result & KIV_COLOR) && (result & KIV_MATERIAL));
        }
    }
}
