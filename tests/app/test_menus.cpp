// The pop-up menu: the tree as GLUT holds it, the switch labels, what each id
// does, and a long session that must not use up GLUT's menus.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "callbacks.h"
#include "keyboard.h"
#include "material_presets.h"
#include "menu_commands.h"
#include "menus.h"
#include "scene_state.h"

namespace {

// GLUT menu ids are positive; a live id becomes current when set, a dead one
// leaves the current menu as it was.
constexpr int highestProbedMenuId = 70000;

// Finds the menus by trying each id in turn, and returns them in ascending order. The menu that
// was current is restored at the end; a saved value of 0 means there was none to restore.
std::vector<int> liveMenus() {
    int saved = glutGetMenu();
    std::vector<int> live;
    // The soak test issues 11,000 commands in all. At six menus each, with no id ever reused, they
    // would reach 66,000, which is still inside the probed range.
    for (int id = 1; id <= highestProbedMenuId; ++id) {
        glutSetMenu(id);
        if (glutGetMenu() == id) live.push_back(id);
    }
    if (saved) glutSetMenu(saved);
    return live;
}

// Gives the counts in the order of the ids passed in. Unlike liveMenus it does not restore the
// current menu, so the last one examined stays current.
std::vector<int> entryCounts(const std::vector<int>& menus) {
    std::vector<int> counts;
    for (int menu : menus) {
        glutSetMenu(menu);
        counts.push_back(glutGet(GLUT_MENU_NUM_ITEMS));
    }
    return counts;
}

// The entries of each menu, created bottom-up: select, shapes, models (the
// shapes' trigger, then a row each), materials (a row each), lights (the
// selection's trigger, four switches, all lights on), top (three triggers
// and Quit).
std::vector<int> menuEntryCounts() {
    return {SELECT_ENTRY_COUNT, SHAPE_ENTRY_COUNT, 1 + modelRowCount(), MATERIAL_COUNT, 6, 4};
}

// Reads this process's resident size from Linux's /proc. The result is -1 when the file cannot be
// opened or has no such line, so check the sign before using it.
long residentKilobytes() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kilobytes = -1;
    while (std::fgets(line, sizeof line, status)) {
        // A result of 1 needs both the label and a number to match; other lines leave kilobytes at
        // -1.
        if (std::sscanf(line, "VmRSS: %ld", &kilobytes) == 1) break;
    }
    std::fclose(status);
    return kilobytes;
}

TEST(Menus, TreeHasSixMenusWithTheirEntryCountsAndTopAttached) {
    startApp();
    std::vector<int> menus = liveMenus();
    ASSERT_EQ(menus.size(), 6u);
    EXPECT_EQ(entryCounts(menus), menuEntryCounts());
    glutSetWindow(mainWindow);
    buildMenus();
    EXPECT_EQ(glutGetMenu(), menus.back());
}

TEST(Menus, SwitchLabelsFollowTheFlags) {
    // Labels are computed from the flags at the time of the call, so no menu has to be rebuilt
    // between a change and its check.
    setLights(0, 0, 1, 0);
    EXPECT_STREQ(lightSwitchLabel(MENU_TOGGLE_AMBIENT), "Turn on Ambient Light [a]");
    EXPECT_STREQ(lightSwitchLabel(MENU_TOGGLE_DIRECTIONAL), "Turn on Directional Light [d]");
    EXPECT_STREQ(lightSwitchLabel(MENU_TOGGLE_POINT), "Turn off Point Light [p]");
    EXPECT_STREQ(lightSwitchLabel(MENU_TOGGLE_SPOT), "Turn on Spot light [s]");

    applyKey('a');
    EXPECT_STREQ(lightSwitchLabel(MENU_TOGGLE_AMBIENT), "Turn off Ambient Light [a]");

    setLights(1, 1, 0, 1);
    EXPECT_STREQ(lightSwitchLabel(MENU_TOGGLE_DIRECTIONAL), "Turn off Directional Light [d]");
    EXPECT_STREQ(lightSwitchLabel(MENU_TOGGLE_POINT), "Turn on Point Light [p]");
    EXPECT_STREQ(lightSwitchLabel(MENU_TOGGLE_SPOT), "Turn off Spot light [s]");

    // Only exactly 1 counts as on.
    setLights(2, -1, 0, 0);
    EXPECT_STREQ(lightSwitchLabel(MENU_TOGGLE_AMBIENT), "Turn on Ambient Light [a]");
    EXPECT_STREQ(lightSwitchLabel(MENU_TOGGLE_DIRECTIONAL), "Turn on Directional Light [d]");

    // This entry is a command with no on or off state, so it has no switch label.
    EXPECT_EQ(lightSwitchLabel(MENU_ALL_LIGHTS_ON), nullptr);
}

// Apart from id, the fields are the state expected after the command, starting from the fixed
// state that the loop sets up.
struct SelectCase {
    int id;
    int shape, model, material, selected;
    int ambient, directional, point, spot;
};

TEST(MenuSelect, EachIdChangesItsStateOnly) {
    startApp();
    const int S = SHAPE_MODEL, A = LIGHT_AMBIENT;
    const SelectCase cases[] = {
        {MENU_TOGGLE_AMBIENT, S, 0, 0, A, 1, 0, 1, 0},
        {MENU_TOGGLE_DIRECTIONAL, S, 0, 0, LIGHT_DIRECTIONAL, 0, 1, 1, 0},
        {MENU_TOGGLE_POINT, S, 0, 0, A, 0, 0, 0, 0},
        {MENU_TOGGLE_SPOT, S, 0, 0, LIGHT_SPOT, 0, 0, 1, 1},
        {MENU_ALL_LIGHTS_ON, S, 0, 0, A, 1, 1, 1, 1},
        // A row of each table, its last row and one past it.
        {MENU_MODEL_BASE + 3, S, 3, 0, A, 0, 0, 1, 0},
        {MENU_MODEL_BASE + MODEL_COUNT - 1, S, MODEL_COUNT - 1, 0, A, 0, 0, 1, 0},
        {MENU_MODEL_BASE + MODEL_COUNT, S, 0, 0, A, 0, 0, 1, 0},
        {MENU_MATERIAL_BASE, S, 0, 0, A, 0, 0, 1, 0},
        {MENU_MATERIAL_BASE + MATERIAL_COUNT - 1, S, 0, MATERIAL_COUNT - 1, A, 0, 0, 1, 0},
        {MENU_MATERIAL_BASE + MATERIAL_COUNT, S, 0, 0, A, 0, 0, 1, 0},
        {500, SHAPE_CONE, 0, 0, A, 0, 0, 1, 0},
        {501, SHAPE_SPHERE, 0, 0, A, 0, 0, 1, 0},
        {502, SHAPE_BOX, 0, 0, A, 0, 0, 1, 0},
        {503, S, 0, 0, A, 0, 0, 1, 0},
        {504, SHAPE_DOUGHNUT, 0, 0, A, 0, 0, 1, 0},
        {505, SHAPE_TEAPOT, 0, 0, A, 0, 0, 1, 0},
        {510, S, 0, 0, A, 0, 0, 1, 0},
        {MENU_SELECT_DIRECTIONAL, S, 0, 0, LIGHT_DIRECTIONAL, 0, 0, 1, 0},
        {MENU_SELECT_POINT, S, 0, 0, LIGHT_POINT, 0, 0, 1, 0},
        {MENU_SELECT_SPOT, S, 0, 0, LIGHT_SPOT, 0, 0, 1, 0},
        {1, S, 0, 0, A, 0, 0, 1, 0},
        {35, S, 0, 0, A, 0, 0, 1, 0},
        {-1, S, 0, 0, A, 0, 0, 1, 0},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.id);
        currentShape = SHAPE_MODEL;
        currentModelIndex = 0;
        currentMaterial = 0;
        selectedLight = LIGHT_AMBIENT;
        setLights(0, 0, 1, 0);
        menuSelect(c.id);
        EXPECT_EQ(currentShape, c.shape);
        EXPECT_EQ(currentModelIndex, c.model);
        EXPECT_EQ(currentMaterial, c.material);
        EXPECT_EQ(selectedLight, c.selected);
        EXPECT_EQ(ambientLightOn, c.ambient);
        EXPECT_EQ(directionalLightOn, c.directional);
        EXPECT_EQ(pointLightOn, c.point);
        EXPECT_EQ(spotLightOn, c.spot);
    }
    currentModelIndex = 0;
}

// The key the menu entry names does what the entry does.
TEST(MenuSelect, KeyCapitalLTurnsOnAllLightsLikeTheEntry) {
    startApp();
    setLights(0, 1, 0, 0);
    // A selection other than the ambient one shows that turning on all the lights does not move
    // it.
    selectedLight = LIGHT_DIRECTIONAL;
    keyboard('L', 0, 0);
    EXPECT_EQ(ambientLightOn + directionalLightOn + pointLightOn + spotLightOn, 4);
    EXPECT_EQ(selectedLight, LIGHT_DIRECTIONAL);
    EXPECT_STREQ(lightSwitchLabel(MENU_TOGGLE_SPOT), "Turn off Spot light [s]");
}

// Every command rebuilds the menus; a long session keeps the same six menus
// and its resident memory stays where it was after a warm-up.
TEST(MenuSoak, TenThousandCommandsKeepMenusAndMemoryFlat) {
    startApp();
    currentShape = SHAPE_TEAPOT;
    showRays = false;
    const unsigned char keys[] = {'a', 'd', 'p', 's', 'm', 'L', 'x', 'C'};
    const int menuIds[] = {MENU_TOGGLE_AMBIENT,
                           MENU_TOGGLE_DIRECTIONAL,
                           MENU_TOGGLE_POINT,
                           MENU_TOGGLE_SPOT,
                           MENU_ALL_LIGHTS_ON,
                           MENU_MATERIAL_BASE + 5,
                           502,
                           MENU_SELECT_SPOT};
    auto runCommands = [&](int count) {
        for (int i = 0; i < count; ++i) {
            switch (i % 5) {
            case 0: keyboard(keys[(i / 5) % 8], 0, 0); break;
            case 1: menuSelect(menuIds[(i / 5) % 8]); break;
            case 2: panelMouse(GLUT_LEFT_BUTTON, i % 2 ? GLUT_DOWN : GLUT_UP, 170, 10 + (i / 5) % 70); break;
            case 3: mainMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, (i * 7) % 800, (i * 3) % 600); break;
            default:
                glutSetWindow(mainWindow);
                buildMenus();
                break;
            }
            if (i % 200 == 0) dispatchEvents(1);
        }
        currentShape = SHAPE_TEAPOT;
    };

    runCommands(1000);
    const std::vector<int> menusBefore = liveMenus();
    const long rssBefore = residentKilobytes();
    runCommands(10000);
    const std::vector<int> menusAfter = liveMenus();
    const long rssAfter = residentKilobytes();

    std::printf("live menus before %zu after %zu; VmRSS before %ld kB after %ld kB\n", menusBefore.size(),
                menusAfter.size(), rssBefore, rssAfter);
    EXPECT_EQ(menusBefore.size(), 6u);
    EXPECT_EQ(menusAfter, menusBefore);
    EXPECT_EQ(entryCounts(menusAfter), menuEntryCounts());
    ASSERT_GT(rssBefore, 0);
#ifndef __SANITIZE_ADDRESS__
    // AddressSanitizer keeps freed blocks in quarantine, so resident memory
    // grows in that build whatever the program does; its leak check at exit
    // stands in for this one there.
    EXPECT_LT(rssAfter - rssBefore, 1024) << "resident memory grew";
#endif
}

}  // namespace
