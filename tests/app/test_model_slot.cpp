// The model slot: each file is read once per selection, prepared and drawn
// with its smoothed vertex normals.
#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "app_fixture.h"
#include "model_slot.h"
#include "scene_state.h"
#include "start_state.h"

namespace {

// A temporary working directory holding small model files under the names
// of the model rows; every open of a file in it is counted through inotify, so
// the library runs unchanged.
struct CountedModelsDir {
    std::string path;
    std::string previous;
    int watch = -1;
    std::map<std::string, int> opens;

    CountedModelsDir() {
        char pattern[] = "/tmp/tarnowel-slot-XXXXXX";
        path = mkdtemp(pattern);
        char cwd[PATH_MAX];
        previous = getcwd(cwd, sizeof cwd) ? cwd : ".";
        // An open four-sided tent: neighbouring sides meet at a shallow
        // angle, so vertex normals differ from facet normals; the fit moves
        // and scales it.
        const char* pyramid =
            "v 0 0 1\nv 2 2 0\nv -2 2 0\nv -2 -2 0\nv 2 -2 0\n"
            "f 1 2 3\nf 1 3 4\nf 1 4 5\nf 1 5 2\n";
        for (const ModelRow& row : modelRows) std::ofstream(path + "/" + row.file) << pyramid;
        watch = inotify_init1(IN_NONBLOCK);
        inotify_add_watch(watch, path.c_str(), IN_OPEN);
        EXPECT_EQ(chdir(path.c_str()), 0);
    }
    ~CountedModelsDir() {
        close(watch);
        if (chdir(previous.c_str()) != 0) {
        }
        std::system(("rm -rf '" + path + "'").c_str());
    }
    // Collects the opens since the last call.
    std::map<std::string, int>& collect() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = read(watch, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len) ++opens[event->name];
                at += sizeof(inotify_event) + event->len;
            }
        }
        return opens;
    }
};

void drawFrame() {
    renderMain();
    glFinish();
}

TEST(ModelSlot, ReadsEachFileOncePerSelection) {
    startApp();
    setStartState();
    CountedModelsDir dir;
    currentShape = SHAPE_MODEL;

    drawFrame();  // "woman.obj" is the loaded model: nothing is read
    EXPECT_EQ(dir.collect()["woman.obj"], 0);

    currentModelIndex = 3;
    drawFrame();
    drawFrame();
    EXPECT_EQ(dir.collect()["bottle.obj"], 1) << "read when selected, not per frame";
    EXPECT_STREQ(currentModel->sourcepath, "bottle.obj");

    currentModelIndex = 0;
    drawFrame();
    EXPECT_EQ(dir.collect()["woman.obj"], 1) << "selected again after another one: read again";

    // While a solid is shown, selecting reads nothing; the model shown
    // later is the one selected last.
    currentShape = SHAPE_TEAPOT;
    currentModelIndex = 3;
    drawFrame();
    currentModelIndex = 5;
    drawFrame();
    EXPECT_EQ(dir.collect()["bottle.obj"], 1);
    EXPECT_EQ(dir.opens["ch10.obj"], 0);
    currentShape = SHAPE_MODEL;
    drawFrame();
    EXPECT_EQ(dir.collect()["ch10.obj"], 1);
    EXPECT_EQ(dir.opens["bottle.obj"], 1);
    EXPECT_EQ(dir.opens["woman.obj"], 1);
}

TEST(ModelSlot, PreparesTheModelAndDrawsItWithItsVertexNormals) {
    startApp();
    setStartState();
    CountedModelsDir dir;
    currentModelIndex = 6;
    drawFrame();
    ASSERT_STREQ(currentModel->sourcepath, "soccerball.obj");

    // Fitted into the cube from -1 to 1.
    float largest = 0;
    for (unsigned int i = 1; i <= currentModel->vertexcount; ++i) {
        for (int k = 0; k < 3; ++k) {
            largest = std::max(largest, std::abs(currentModel->vertices[3 * i + k]));
        }
    }
    EXPECT_NEAR(largest, 1, 1e-5);
    ASSERT_NE(currentModel->facetnorms, nullptr);
    ASSERT_NE(currentModel->normals, nullptr);

    // The last normal sent is the last corner's vertex normal (smooth), not
    // its facet normal (flat) nor the one set before (no normals).
    glutSetWindow(mainWindow);
    glNormal3f(0.25f, 0.5f, 0.75f);
    drawModelSlot();
    const KivGroup* last = currentModel->groups;
    while (last->next) last = last->next;
    ASSERT_GT(last->trianglecount, 0u);
    const KivTriangle& triangle = currentModel->triangles[last->triangles[last->trianglecount - 1]];
    const float* expected = &currentModel->normals[3 * triangle.normalindices[2]];
    const float* facet = &currentModel->facetnorms[3 * triangle.facetindex];
    float current[4];
    glGetFloatv(GL_CURRENT_NORMAL, current);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(current[k], expected[k]) << "component " << k;
    EXPECT_FALSE(expected[0] == facet[0] && expected[1] == facet[1] && expected[2] == facet[2]);
}

}  // namespace
