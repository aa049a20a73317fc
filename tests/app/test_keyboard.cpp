// The key table, given through the keyboard callback with each window current.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "app_fixture.h"
#include "callbacks.h"
#include "keyboard.h"
#include "scene_state.h"
#include "start_state.h"

namespace {

// The part of the scene state that keys change.
struct KeyState {
    // The switches are kept as int, not bool, so that a flag left at 7 instead of 1 shows up as a
    // difference.
    int shape, ambient, directional, point, spot, material, selected;
    bool rays;
    float scale[3];
    float lightX[3], lightY[3], lightZ[3];  // directional, point, spot
};

// Copies the globals by value, so keys pressed later can't alter a snapshot already taken. The
// initialiser is positional and has to follow the order of KeyState's fields; the arrays start
// zeroed and are filled by the loop.
KeyState currentKeyState() {
    KeyState state{currentShape,
                   ambientLightOn,
                   directionalLightOn,
                   pointLightOn,
                   spotLightOn,
                   materialOn,
                   selectedLight,
                   showRays,
                   {},
                   {},
                   {},
                   {}};
    const float* lights[3] = {directionalLightPosition, pointLightPosition, spotLightPosition};
    for (int i = 0; i < 3; ++i) {
        state.scale[i] = objectScale[i];
        state.lightX[i] = lights[i][0];
        state.lightY[i] = lights[i][1];
        state.lightZ[i] = lights[i][2];
    }
    return state;
}

// Floats compare exactly; NaN matches NaN.
void expectSame(const float* expected, const float* actual, const char* what) {
    for (int i = 0; i < 3; ++i) {
        // NaN is unequal even to itself, so EXPECT_EQ would fail on a light height that is rightly
        // NaN.
        if (std::isnan(expected[i])) {
            EXPECT_TRUE(std::isnan(actual[i])) << what << "[" << i << "] = " << actual[i];
        } else {
            EXPECT_EQ(expected[i], actual[i]) << what << "[" << i << "]";
        }
    }
}

// Compares the whole state, not just what the key is about, so a key that also disturbs an
// unrelated field fails its row.
void expectKeyState(const KeyState& expected, const KeyState& actual) {
    EXPECT_EQ(expected.shape, actual.shape) << "currentShape";
    EXPECT_EQ(expected.ambient, actual.ambient) << "ambientLightOn";
    EXPECT_EQ(expected.directional, actual.directional) << "directionalLightOn";
    EXPECT_EQ(expected.point, actual.point) << "pointLightOn";
    EXPECT_EQ(expected.spot, actual.spot) << "spotLightOn";
    EXPECT_EQ(expected.material, actual.material) << "materialOn";
    EXPECT_EQ(expected.selected, actual.selected) << "selectedLight";
    EXPECT_EQ(expected.rays, actual.rays) << "showRays";
    expectSame(expected.scale, actual.scale, "objectScale");
    expectSame(expected.lightX, actual.lightX, "light x");
    expectSame(expected.lightY, actual.lightY, "light y");
    expectSame(expected.lightZ, actual.lightZ, "light z");
}

// A size key gives the three lights one common height, so one value serves them all.
void setLightZ(KeyState& s, float z) { s.lightZ[0] = s.lightZ[1] = s.lightZ[2] = z; }
void setScale(KeyState& s, float v) { s.scale[0] = s.scale[1] = s.scale[2] = v; }

struct KeyCase {
    const char* name;
    std::string keys;
    // Runs after setStartState and before the expected state is captured, so what it sets counts
    // as the starting point.
    std::function<void()> before;           // changes to the start state, or null
    std::function<void(KeyState&)> change;  // the expected change of the state
};

const float NaN = std::nanf("");

// Rows name only what differs from the starting point. Each size key moves the scale by 0.25 from
// 1, and the expected light z depends on the last key: after "+" it is 2 plus the scale squared,
// after "-" 2 plus its square root. So "+" gives 2 + 1.25 * 1.25 = 3.5625, and "+--" gives 2 +
// sqrt(0.75) = 2.8660254. Five "-" reach -0.25, whose root is NaN; after six and a "+" the scale
// is -0.25 again, but squaring gives 2.0625. For the light keys, switching on selects the light
// and switching off leaves the selection alone.
const KeyCase keyCases[] = {
    {"Box", "B", nullptr, [](KeyState& s) { s.shape = SHAPE_BOX; }},
    {"Cone", "C", nullptr, [](KeyState& s) { s.shape = SHAPE_CONE; }},
    {"Doughnut", "D", nullptr, [](KeyState& s) { s.shape = SHAPE_DOUGHNUT; }},
    {"Sphere", "S", nullptr, [](KeyState& s) { s.shape = SHAPE_SPHERE; }},
    {"Teapot", "T", nullptr, [](KeyState& s) { s.shape = SHAPE_TEAPOT; }},
    {"ModelAgain", "To", nullptr, [](KeyState&) {}},
    {"LowerCaseShapesMeanNothing", "cbt", nullptr, [](KeyState&) {}},
    {"UnknownKeysMeanNothing", "xZ 0\t", nullptr, [](KeyState&) {}},
    {"AmbientKeepsSelection", "a", nullptr, [](KeyState& s) { s.ambient = 1; }},
    {"AmbientTwice", "aa", nullptr, [](KeyState&) {}},
    {"DirectionalOnSelects", "d", nullptr, [](KeyState& s) { s.directional = 1, s.selected = LIGHT_DIRECTIONAL; }},
    {"DirectionalOffKeepsSelection", "dd", nullptr, [](KeyState& s) { s.selected = LIGHT_DIRECTIONAL; }},
    {"PointOffKeepsSelection", "dp", nullptr,
     [](KeyState& s) { s.directional = 1, s.point = 0, s.selected = LIGHT_DIRECTIONAL; }},
    {"PointOnSelects", "dpp", nullptr, [](KeyState& s) { s.directional = 1, s.selected = LIGHT_POINT; }},
    {"SpotOnSelects", "s", nullptr, [](KeyState& s) { s.spot = 1, s.selected = LIGHT_SPOT; }},
    {"SpotOffKeepsSelection", "ss", nullptr, [](KeyState& s) { s.selected = LIGHT_SPOT; }},
    {"FlagHoldingOtherValueBecomesOne", "a", [] { ambientLightOn = 7; }, [](KeyState& s) { s.ambient = 1; }},
    {"AllLightsOnKeepsSelection", "L", nullptr, [](KeyState& s) { s.ambient = s.directional = s.point = s.spot = 1; }},
    {"Material", "m", nullptr, [](KeyState& s) { s.material = 0; }},
    {"Rays", "r", nullptr, [](KeyState& s) { s.rays = true; }},
    {"RaysTwice", "rr", nullptr, [](KeyState&) {}},
    {"Grow", "+", nullptr, [](KeyState& s) { setScale(s, 1.25f), setLightZ(s, 3.5625f); }},
    {"GrowThenShrink", "+-", nullptr, [](KeyState& s) { setLightZ(s, 3); }},
    {"GrowThenShrinkTwice", "+--", nullptr, [](KeyState& s) { setScale(s, 0.75f), setLightZ(s, 2.8660254f); }},
    {"ShrinkToZero", "----", nullptr, [](KeyState& s) { setScale(s, 0), setLightZ(s, 2); }},
    {"ShrinkBelowZeroGivesNaN", "-----", nullptr, [](KeyState& s) { setScale(s, -0.25f), setLightZ(s, NaN); }},
    {"GrowOnNegativeScaleSquares", "------+", nullptr, [](KeyState& s) { setScale(s, -0.25f), setLightZ(s, 2.0625f); }},
    {"HeightMovesEveryLightOnlyInZ", "+",
     [] { directionalLightPosition[0] = -4, pointLightPosition[1] = 5, spotLightPosition[0] = 2.5f; },
     [](KeyState& s) {
         // The x and y values are those `before` set, which shows that a size key changes z alone.
         s.lightX[0] = -4, s.lightY[1] = 5, s.lightX[2] = 2.5f;
         setScale(s, 1.25f), setLightZ(s, 3.5625f);
     }},
};

// Test names carry the row; the parameter itself prints as its name.
void PrintTo(const KeyCase& row, std::ostream* out) { *out << row.name; }

enum class Target { MainWindow, Panel };
// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to be in the same
// namespace as Target.
void PrintTo(Target target, std::ostream* out) { *out << (target == Target::MainWindow ? "main window" : "panel"); }

class KeyTable : public testing::TestWithParam<std::tuple<KeyCase, Target>> {};

// The expected state is built by applying the row's change to a snapshot, then the keys go through
// the real callback and a second snapshot is compared with the first.
TEST_P(KeyTable, ChangesExactlyItsPartOfTheState) {
    const KeyCase& row = std::get<0>(GetParam());
    const Target target = std::get<1>(GetParam());
    startApp();
    setStartState();
    // An empty std::function tests false; calling one would throw.
    if (row.before) row.before();
    KeyState expected = currentKeyState();
    row.change(expected);

    for (unsigned char key : row.keys) {
        // Set again for every key, because the callback leaves the panel current. Set once before
        // the loop, the second key of "dd" would reach the panel even in the main window's
        // variant.
        glutSetWindow(target == Target::MainWindow ? mainWindow : panelWindow);
        keyboard(key, 0, 0);
    }
    expectKeyState(expected, currentKeyState());
}

// GoogleTest needs unique names made of letters, digits and underscores, hence the suffix: the
// first row becomes Box_InMain and Box_InPanel.
std::string keyCaseName(const testing::TestParamInfo<std::tuple<KeyCase, Target>>& info) {
    return std::string(std::get<0>(info.param).name) +
           (std::get<1>(info.param) == Target::MainWindow ? "_InMain" : "_InPanel");
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTable,
                         testing::Combine(testing::ValuesIn(keyCases),
                                          testing::Values(Target::MainWindow, Target::Panel)),
                         keyCaseName);

// Handled or not, a key redraws both windows and leaves the panel current.
TEST(Keyboard, EveryKeyRedrawsBothWindows) {
    startApp();
    setStartState();
    // One key without a meaning and one that changes the material setting.
    for (unsigned char key : {'x', 'm'}) {
        // Works off redisplays that are already pending, so that the swaps awaited below come from
        // the key.
        dispatchEvents();
        glutSetWindow(mainWindow);
        keyboard(key, 0, 0);
        EXPECT_EQ(glutGetWindow(), panelWindow);
        // The wait clears the recorded swaps first, so frames drawn before the key can't satisfy
        // it.
        EXPECT_TRUE(dispatchUntilBothSwap()) << "key " << key;
    }
}

}  // namespace
