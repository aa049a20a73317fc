// A closed hardback standing on its tail: two cloth-covered boards, a rounded
// spine, the cream page block set in from the boards, gilt title panel and
// spine bands. Written with quads and n-gons, faces in the v/t/n form.
#include <cmath>

#include "models/mesh_output.h"
#include "models/models.h"
#include "models/shapes.h"

namespace {

// A bar along y from y0 to y1 whose section is the half disc of radius r
// bulging towards -x from the chord at x = x0, closed with flat ends.
void addHalfRound(Mesh& mesh, float x0, float r, float y0, float y1, const Xform& xform) {
    SurfaceOptions o{40, 1, true, false, true, true};
    addSurface(
        mesh, o,
        [&](float u, float v) {
            // The arc takes all columns but the last, which closes on the chord.
            float a = 3.14159265f * (0.5f + u / 0.95f);
            return Vec3{x0 + r * std::cos(a), y0 + (y1 - y0) * v, -r * std::sin(a)};
        },
        xform);
}

}  // namespace

bool writeBook(const std::string& directory) {
    Mesh mesh = makeMesh();
    unsigned int cloth = addMaterial(mesh, "cloth", vec3(0.10f, 0.17f, 0.42f), vec3(0.10f, 0.10f, 0.12f), 12.0f);
    unsigned int paper = addMaterial(mesh, "pages", vec3(0.92f, 0.89f, 0.78f), vec3(0.05f, 0.05f, 0.05f), 4.0f);
    unsigned int gilt = addMaterial(mesh, "gilt", vec3(0.78f, 0.60f, 0.22f), vec3(0.90f, 0.80f, 0.50f), 90.0f);

    // Turned so the spine and the front board face a level camera, tipped back.
    Xform place = then(rotation(vec3(0, 1, 0), 50.0f), rotation(vec3(1, 0, 0), 20.0f));
    const float h = 0.12f, w = 0.085f, t = 0.0175f, board = 0.0035f, spine = -0.078f;

    useGroup(mesh, "cover", cloth);
    addBox(mesh, vec3(spine, -h, t - board), vec3(w, h, t), place);
    addBox(mesh, vec3(spine, -h, -t), vec3(w, h, -t + board), place);
    addHalfRound(mesh, spine, t, -h, h, place);

    useGroup(mesh, "pages", paper);
    addBox(mesh, vec3(spine - 0.002f, -h + 0.006f, -t + board), vec3(w - 0.006f, h - 0.006f, t - board), place);

    useGroup(mesh, "gilt", gilt);
    // Stamped panels stand proud of the cloth, their backs sunk into the
    // board so that no face lies in the board's own plane.
    addBox(mesh, vec3(-0.045f, 0.045f, t - 0.001f), vec3(0.06f, 0.08f, t + 0.0012f), place);
    addBox(mesh, vec3(-0.035f, 0.030f, t - 0.001f), vec3(0.05f, 0.034f, t + 0.0012f), place);
    for (float y : {-0.09f, 0.07f, 0.095f}) addHalfRound(mesh, spine, t + 0.0012f, y, y + 0.006f, place);

    if (!checkMesh(mesh, "book.obj")) return false;
    PolygonFile file{"Hardback book, closed, standing on its tail.\nCloth boards, rounded spine, gilt title.",
                     "book.mtl", "book", true, true};
    writePolygonOBJ(mesh, directory + "book.obj", file);
    return true;
}
