// Model drawing's call sequences, recorded by the stand-in GL entry points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kiv/kiv.h"
#include "recording_gl.h"

namespace {

// Which arrays a test model leaves out.
constexpr unsigned int NO_FACETNORMS = 1, NO_NORMALS = 2, NO_TEXCOORDS = 4, NO_MATERIALS = 8;

// Two triangles in two groups over storage owned by the record itself. The
// head group "red" (material 1) holds triangle 1, the last group "default"
// (material 0) triangle 0. Triangle 1 uses its normal and texture indices
// in another order than its vertices, so a mixed-up index shows.
struct TestModel {
    // Element 0 of each of these four arrays is padding, because indices count from 1. The five
    // triples here hold four vertices, and vertex 4 is the last one, (1, 1, 0).
    std::vector<float> vertices{0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    std::vector<float> normals{0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0};
    std::vector<float> texcoords{0, 0, 0, 0, 1, 0, 0, 1};
    std::vector<float> facetnorms{0, 0, 0, 0, 0, 1, 0, 0, -1};
    // Each row lists vertex, normal and texture indices by corner, then the facet normal. The
    // first corner of triangle 1 thus has vertex 2, normal 3 and texture coordinate 2, and the
    // triangle has facet normal 2.
    std::vector<KivTriangle> triangles{
        {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, 1},
        {{2, 4, 3}, {3, 1, 2}, {2, 3, 1}, 2},
    };
    // The names are string literals behind a const_cast, so they must be neither written nor
    // freed, and the record must not be given to kivDeleteModel.
    std::vector<KivMaterial> materials{
        {const_cast<char*>("default"), {0.8f, 0.8f, 0.8f, 1}, {0.2f, 0.2f, 0.2f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0},
        {const_cast<char*>("red"), {1, 0, 0, 0.5f}, {0.1f, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, 64},
    };
    // Triangle numbers count from 0, unlike the indices inside a triangle: the 1 in redTriangles
    // means the second entry of `triangles`.
    unsigned int defaultTriangles[1] = {0};
    unsigned int redTriangles[1] = {1};
    // The null `next` makes this the end of the list; redGroup links to it and is the head.
    KivGroup defaultGroup{const_cast<char*>("default"), 1, defaultTriangles, 0, nullptr, 1};
    KivGroup redGroup{const_cast<char*>("red"), 1, redTriangles, 1, &defaultGroup, 1};
    // Value-initialised, so an array the constructor leaves out keeps a null pointer and a count
    // of 0.
    KivModel model{};

    // `leaveOut` is a set of NO_ bits. The triangles keep their indices into an array that is left
    // out, so drawing must not follow them there.
    explicit TestModel(unsigned int leaveOut = 0) {
        model.sourcepath = const_cast<char*>("test.obj");
        model.vertexcount = 4;
        model.vertices = vertices.data();
        if (!(leaveOut & NO_NORMALS)) {
            model.normalcount = 3;
            model.normals = normals.data();
        }
        if (!(leaveOut & NO_TEXCOORDS)) {
            model.texcoordcount = 3;
            model.texcoords = texcoords.data();
        }
        if (!(leaveOut & NO_FACETNORMS)) {
            model.facetnormcount = 2;
            model.facetnorms = facetnorms.data();
        }
        model.trianglecount = 2;
        model.triangles = triangles.data();
        if (!(leaveOut & NO_MATERIALS)) {
            model.materialcount = 2;
            model.materials = materials.data();
        }
        model.groupcount = 2;
        model.groups = &redGroup;
    }
    // A copy's model would still point into the first object's vectors and groups, hence no
    // copying.
    TestModel(const TestModel&) = delete;

    // These give addresses, not values, because GLCall compares pointers: vertex(2) is
    // &vertices[6], and equal numbers stored elsewhere would not match.
    const float* vertex(unsigned int i) const { return &vertices[3 * i]; }
    const float* normal(unsigned int i) const { return &normals[3 * i]; }
    const float* texcoord(unsigned int i) const { return &texcoords[2 * i]; }
    const float* facetnorm(unsigned int i) const { return &facetnorms[3 * i]; }
};

// Fields not named in the braces keep GLCall's defaults, a null pointer and a value of 0, which
// the recorded call must then have too.
GLCall call(const char* name, GLenum first = 0, GLenum second = 0) { return {name, first, second}; }
GLCall withPointer(const char* name, const float* pointer, GLenum first = 0, GLenum second = 0) {
    return {name, first, second, pointer};
}
GLCall vertex(const float* p) { return withPointer("glVertex3fv", p); }
GLCall normal(const float* p) { return withPointer("glNormal3fv", p); }
GLCall texcoord(const float* p) { return withPointer("glTexCoord2fv", p); }

// Runs kivDraw with a clean recording and returns what it printed.
std::string recordDraw(const KivModel* model, unsigned int mode) {
    // The recording is global and only grows, so it is emptied first; afterwards glCalls holds
    // this one draw for the caller to compare.
    glCalls.clear();
    testing::internal::CaptureStdout();
    kivDraw(model, mode);
    return testing::internal::GetCapturedStdout();
}

// The head group comes first, so triangle 1 (vertices 2, 4, 3) precedes triangle 0, and each group
// has its own glBegin and glEnd.
TEST(KivDraw, VerticesOnlyGroupByGroupInListOrder) {
    TestModel m;
    EXPECT_EQ(recordDraw(&m.model, KIV_NONE), "");
    const std::vector<GLCall> expected{
        call("glBegin", GL_TRIANGLES), vertex(m.vertex(2)), vertex(m.vertex(4)), vertex(m.vertex(3)), call("glEnd"),
        call("glBegin", GL_TRIANGLES), vertex(m.vertex(1)), vertex(m.vertex(2)), vertex(m.vertex(3)), call("glEnd"),
    };
    EXPECT_EQ(glCalls, expected);
}

// OpenGL gives a vertex the normal current at that moment, so the order matters. Triangle 1 pairs
// vertices 2, 4, 3 with normals 3, 1, 2; using the vertex index for the normal would fail here.
TEST(KivDraw, SmoothSendsEachCornersNormalBeforeItsVertex) {
    TestModel m;
    EXPECT_EQ(recordDraw(&m.model, KIV_SMOOTH), "");
    const std::vector<GLCall> expected{
        call("glBegin", GL_TRIANGLES), normal(m.normal(3)), vertex(m.vertex(2)), normal(m.normal(1)),
        vertex(m.vertex(4)),           normal(m.normal(2)), vertex(m.vertex(3)), call("glEnd"),
        call("glBegin", GL_TRIANGLES), normal(m.normal(1)), vertex(m.vertex(1)), normal(m.normal(2)),
        vertex(m.vertex(2)),           normal(m.normal(3)), vertex(m.vertex(3)), call("glEnd"),
    };
    EXPECT_EQ(glCalls, expected);
}

// Facet normal 2 holds for all three corners and is sent once, while texture coordinates 2, 3, 1
// go before vertices 2, 4, 3. The emptied default group still opens and closes a glBegin pair.
TEST(KivDraw, FlatSendsTheFacetNormalOncePerTriangleAndTexturePerCorner) {
    TestModel m;
    m.defaultGroup.trianglecount = 0;  // the head group is enough here
    EXPECT_EQ(recordDraw(&m.model, KIV_FLAT | KIV_TEXTURE), "");
    const std::vector<GLCall> expected{
        call("glBegin", GL_TRIANGLES), normal(m.facetnorm(2)),  texcoord(m.texcoord(2)),
        vertex(m.vertex(2)),           texcoord(m.texcoord(3)), vertex(m.vertex(4)),
        texcoord(m.texcoord(1)),       vertex(m.vertex(3)),     call("glEnd"),
        call("glBegin", GL_TRIANGLES), call("glEnd"),
    };
    EXPECT_EQ(glCalls, expected);
}

// Tracking is switched off once, before the first group: left on, the current colour would
// override the material colours it tracks. The shininess of 64 must arrive unscaled, and the
// emissive colour is not sent at all.
TEST(KivDraw, MaterialModeSendsEachGroupsMaterialOnceWithTrackingOff) {
    TestModel m;
    m.redGroup.trianglecount = 0;  // an empty group still sends its material
    EXPECT_EQ(recordDraw(&m.model, KIV_MATERIAL), "");
    const KivMaterial& red = m.materials[1];
    const KivMaterial& plain = m.materials[0];
    const std::vector<GLCall> expected{
        call("glDisable", GL_COLOR_MATERIAL),
        withPointer("glMaterialfv", red.ambient, GL_FRONT_AND_BACK, GL_AMBIENT),
        withPointer("glMaterialfv", red.diffuse, GL_FRONT_AND_BACK, GL_DIFFUSE),
        withPointer("glMaterialfv", red.specular, GL_FRONT_AND_BACK, GL_SPECULAR),
        {"glMaterialf", GL_FRONT_AND_BACK, GL_SHININESS, nullptr, 64},
        call("glBegin", GL_TRIANGLES),
        call("glEnd"),
        withPointer("glMaterialfv", plain.ambient, GL_FRONT_AND_BACK, GL_AMBIENT),
        withPointer("glMaterialfv", plain.diffuse, GL_FRONT_AND_BACK, GL_DIFFUSE),
        withPointer("glMaterialfv", plain.specular, GL_FRONT_AND_BACK, GL_SPECULAR),
        {"glMaterialf", GL_FRONT_AND_BACK, GL_SHININESS, nullptr, 0},
        call("glBegin", GL_TRIANGLES),
        vertex(m.vertex(1)),
        vertex(m.vertex(2)),
        vertex(m.vertex(3)),
        call("glEnd"),
    };
    EXPECT_EQ(glCalls, expected);
}

TEST(KivDraw, ColourModeGivesEachGroupItsOwnDiffuseOnEveryCall) {
    TestModel m;
    const std::vector<GLCall> expected{
        call("glEnable", GL_COLOR_MATERIAL),
        withPointer("glColor3fv", m.materials[1].diffuse),
        call("glBegin", GL_TRIANGLES),
        vertex(m.vertex(2)),
        vertex(m.vertex(4)),
        vertex(m.vertex(3)),
        call("glEnd"),
        withPointer("glColor3fv", m.materials[0].diffuse),
        call("glBegin", GL_TRIANGLES),
        vertex(m.vertex(1)),
        vertex(m.vertex(2)),
        vertex(m.vertex(3)),
        call("glEnd"),
    };
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(recordDraw(&m.model, KIV_COLOR), "");
        EXPECT_EQ(glCalls, expected) << "call " << round + 1;
    }
}

// Tracking is set outside the walk over the groups, so it happens even with none. Plain mode makes
// no call, not even a glDisable.
TEST(KivDraw, ModelWithoutGroupsStillSwitchesColourTracking) {
    TestModel m;
    m.model.groups = nullptr;
    m.model.groupcount = 0;
    recordDraw(&m.model, KIV_COLOR);
    EXPECT_EQ(glCalls, std::vector<GLCall>{call("glEnable", GL_COLOR_MATERIAL)});
    recordDraw(&m.model, KIV_NONE);
    EXPECT_TRUE(glCalls.empty());
}

// The tests compare whole strings, so wording, order and the closing newline of these texts all
// count.
const char* const W_FLAT = "kivDraw() warning: flat render mode requested with no facet normals defined.\n";
const char* const W_SMOOTH = "kivDraw() warning: smooth render mode requested with no normals defined.\n";
const char* const W_TEXTURE = "kivDraw() warning: texture render mode requested with no texture coordinates defined.\n";
const char* const W_FLAT_SMOOTH =
    "kivDraw() warning: flat render mode requested and smooth render mode requested (using "
    "smooth).\n";
const char* const W_COLOR = "kivDraw() warning: color render mode requested with no materials defined.\n";
const char* const W_MATERIAL = "kivDraw() warning: material render mode requested with no materials defined.\n";
const char* const W_COLOR_MATERIAL =
    "kivDraw() warning: color and material render mode requested using only material mode.\n";

struct Adjustment {
    const char* name;
    unsigned int mode;
    unsigned int leaveOut;
    // A std::string, since some rows join two or more of the texts above; empty means no warning
    // is expected.
    std::string warnings;
    unsigned int drawnAs;  // the mode that draws the same calls without warnings
};

class KivDrawAdjustment : public testing::TestWithParam<Adjustment> {};

// A mode is adjusted once per call: the warnings come out in table order and
// the calls are those of the adjusted mode.
TEST_P(KivDrawAdjustment, WarnsAndDrawsWithTheAdjustedMode) {
    const Adjustment& row = GetParam();
    // Both draws use this one model: calls are compared by address, and a second TestModel would
    // have its arrays elsewhere.
    TestModel m(row.leaveOut);
    EXPECT_EQ(recordDraw(&m.model, row.mode), row.warnings);
    // A copy, because the next recordDraw empties glCalls.
    const std::vector<GLCall> requested = glCalls;
    EXPECT_EQ(recordDraw(&m.model, row.drawnAs), "");
    EXPECT_EQ(requested, glCalls);
}

// GoogleTest puts this into the test's name, so each row needs a unique name of letters, digits or
// underscores, without spaces.
std::string adjustmentName(const testing::TestParamInfo<Adjustment>& row) { return row.param.name; }

const unsigned int ALL = KIV_FLAT | KIV_SMOOTH | KIV_TEXTURE | KIV_COLOR | KIV_MATERIAL;

// The rows fix an order: modes whose data is missing go first, and conflicts are settled among
// what is left. Flat with smooth but no normals thus warns only about the normals and draws flat,
// and a bare model gets five missing-data warnings but no conflict warning. With all data present,
// smooth wins over flat and material over colour. In the last row bits 8 to 31 are set and must
// change nothing.
INSTANTIATE_TEST_SUITE_P(
    Modes, KivDrawAdjustment,
    testing::Values(Adjustment{"FlatWithoutFacetNormals", KIV_FLAT, NO_FACETNORMS, W_FLAT, KIV_NONE},
                    Adjustment{"SmoothWithoutNormals", KIV_SMOOTH, NO_NORMALS, W_SMOOTH, KIV_NONE},
                    Adjustment{"TextureWithoutTexcoords", KIV_TEXTURE, NO_TEXCOORDS, W_TEXTURE, KIV_NONE},
                    Adjustment{"FlatAndSmoothWithBoth", KIV_FLAT | KIV_SMOOTH, 0, W_FLAT_SMOOTH, KIV_SMOOTH},
                    Adjustment{"FlatAndSmoothWithoutNormals", KIV_FLAT | KIV_SMOOTH, NO_NORMALS, W_SMOOTH, KIV_FLAT},
                    Adjustment{"FlatAndSmoothWithNeither", KIV_FLAT | KIV_SMOOTH, NO_NORMALS | NO_FACETNORMS,
                               std::string(W_FLAT) + W_SMOOTH, KIV_NONE},
                    Adjustment{"ColourWithoutMaterials", KIV_COLOR, NO_MATERIALS, W_COLOR, KIV_NONE},
                    Adjustment{"MaterialWithoutMaterials", KIV_MATERIAL, NO_MATERIALS, W_MATERIAL, KIV_NONE},
                    Adjustment{"ColourAndMaterial", KIV_COLOR | KIV_MATERIAL, 0, W_COLOR_MATERIAL, KIV_MATERIAL},
                    Adjustment{"ColourAndMaterialWithoutMaterials", KIV_COLOR | KIV_MATERIAL, NO_MATERIALS,
                               std::string(W_COLOR) + W_MATERIAL, KIV_NONE},
                    Adjustment{"EveryBit", ALL, 0, std::string(W_FLAT_SMOOTH) + W_COLOR_MATERIAL,
                               KIV_SMOOTH | KIV_TEXTURE | KIV_MATERIAL},
                    Adjustment{"EveryBitOnBareModel", ALL, NO_FACETNORMS | NO_NORMALS | NO_TEXCOORDS | NO_MATERIALS,
                               std::string(W_FLAT) + W_SMOOTH + W_TEXTURE + W_COLOR + W_MATERIAL, KIV_NONE},
                    Adjustment{"HigherBitsIgnored", 0xFFFFFF00u | KIV_SMOOTH, 0, "", KIV_SMOOTH}),
    adjustmentName);

// With a message handler set, the warnings reach it, kind and stream with
// them, and nothing is printed.
void collectWarnings(const KivMessage* message, void* user) {
    // A wrong kind or stream puts a marker into the collected text, so the caller's single string
    // comparison catches it as well.
    std::string* text = static_cast<std::string*>(user);
    if (message->kind != KIV_WARNING || message->stream != 1) *text += "(not a warning on stream 1) ";
    *text += message->text;
}

TEST(KivDraw, WarningsGoToTheMessageHandler) {
    TestModel m(NO_FACETNORMS | NO_NORMALS | NO_TEXCOORDS | NO_MATERIALS);
    std::string handled;
    kivSetMessageHandler(collectWarnings, &handled);
    const std::string printed = recordDraw(&m.model, ALL);
    // The handler applies to later draws too and points at a local string, so it is cleared before
    // the checks; left in place, it would keep later warnings from the captured output that other
    // tests read.
    kivSetMessageHandler(nullptr, nullptr);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(handled, std::string(W_FLAT) + W_SMOOTH + W_TEXTURE + W_COLOR + W_MATERIAL);
}

// Without normals, smooth falls back to plain drawing, which shows that the mode is adjusted once
// for the whole compile: one warning, and calls equal to those of KIV_NONE.
TEST(KivCompileList, WrapsOneDrawInANewListAndWarnsOnce) {
    TestModel m(NO_NORMALS);
    glCalls.clear();
    testing::internal::CaptureStdout();
    const unsigned int list = kivCompileList(&m.model, KIV_SMOOTH);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), W_SMOOTH);
    EXPECT_EQ(list, nextListName);
    const std::vector<GLCall> compiled = glCalls;

    // The checks below read element 1 and the range between the first two calls and the last,
    // which is valid only with at least three entries; hence an ASSERT that ends the test.
    ASSERT_GE(compiled.size(), 3u);
    EXPECT_EQ(compiled.front(), call("glGenLists", 1));
    EXPECT_EQ(compiled[1], call("glNewList", nextListName, GL_COMPILE));
    EXPECT_EQ(compiled.back(), call("glEndList"));
    recordDraw(&m.model, KIV_NONE);
    // Leaves out glGenLists, glNewList and glEndList, so only the drawing inside the list is
    // compared.
    EXPECT_EQ(std::vector<GLCall>(compiled.begin() + 2, compiled.end() - 1), glCalls);
}

// Each EXPECT_DEATH runs its statement in a child process and matches the child's standard error.
// The closing quote in the pattern keeps `model' from matching a failure about model->vertices, so
// the null model and the null array are told apart.
TEST(KivDrawDeathTest, NullModelOrVerticesFailThePrecondition) {
    TestModel m;
    m.model.vertices = nullptr;
    EXPECT_DEATH(kivDraw(nullptr, KIV_NONE), "`model' failed");
    EXPECT_DEATH(kivDraw(&m.model, KIV_NONE), "`model->vertices' failed");
    EXPECT_DEATH(kivCompileList(nullptr, KIV_NONE), "`model' failed");
}

}  // namespace
