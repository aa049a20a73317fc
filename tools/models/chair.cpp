// A wooden side chair with a stuffed seat cushion: four square legs joined by
// stretchers, the back legs running on up as posts that carry a top rail and
// three slats. Written with its quads kept, faces in the v//n form.
#include <cmath>

#include "models/mesh_output.h"
#include "models/models.h"
#include "models/shapes.h"

namespace {

// A pad with rounded edges: a superellipsoid, squarer the smaller `round` is.
void addCushion(Mesh& mesh, Vec3 centre, Vec3 half, float round, const Xform& xform) {
    auto power = [](float c, float e) { return std::copysign(std::pow(std::fabs(c), e), c); };
    SurfaceOptions o{48, 24, true, false, false, false};
    addSurface(
        mesh, o,
        [&](float u, float v) {
            float a = 2.0f * 3.14159265f * u, b = 3.14159265f * v;
            float s = (v == 0.0f || v == 1.0f) ? 0.0f : power(std::sin(b), round);
            return Vec3{centre.x + half.x * s * power(std::cos(a), round),
                        centre.y - half.y * power(std::cos(b), round),
                        centre.z - half.z * s * power(std::sin(a), round)};
        },
        xform);
}

}  // namespace

bool writeChair(const std::string& directory) {
    Mesh mesh = makeMesh();
    unsigned int wood = addMaterial(mesh, "walnut", vec3(0.45f, 0.27f, 0.13f), vec3(0.25f, 0.22f, 0.18f), 40.0f);
    unsigned int fabric = addMaterial(mesh, "upholstery", vec3(0.62f, 0.12f, 0.10f), vec3(0.05f, 0.05f, 0.05f), 8.0f);

    // Three-quarter view, tipped so that the seat shows from a level camera.
    Xform place = then(rotation(vec3(0, 1, 0), -35.0f), rotation(vec3(1, 0, 0), 18.0f));

    const float w = 0.22f, d = 0.21f, leg = 0.018f, seat = 0.45f;
    // The back legs rise above the seat into posts that lean back a little.
    Xform lean =
        then(translation(vec3(0, -seat, 0)), then(rotation(vec3(1, 0, 0), -6.0f), translation(vec3(0, seat, 0))));
    Xform back = then(lean, place);
    useGroup(mesh, "legs", wood);
    for (int sx = -1; sx <= 1; sx += 2) {
        addBox(mesh, vec3(sx * w - leg, 0.0f, d - 2 * leg), vec3(sx * w + leg, seat, d), place);
        addBox(mesh, vec3(sx * w - leg, 0.0f, -d), vec3(sx * w + leg, seat, -d + 2 * leg), place);
        addBox(mesh, vec3(sx * w - leg, seat, -d), vec3(sx * w + leg, 0.98f, -d + 2 * leg), back);
    }
    useGroup(mesh, "stretchers", wood);
    for (int sx = -1; sx <= 1; sx += 2)
        addBox(mesh, vec3(sx * w - 0.012f, 0.14f, -d + leg), vec3(sx * w + 0.012f, 0.17f, d - leg), place);
    addBox(mesh, vec3(-w + leg, 0.18f, -0.012f), vec3(w - leg, 0.21f, 0.012f), place);

    useGroup(mesh, "seat", wood);
    addBox(mesh, vec3(-w - 0.02f, seat, -d - 0.01f), vec3(w + 0.02f, seat + 0.035f, d + 0.02f), place);
    useGroup(mesh, "back", wood);
    addBox(mesh, vec3(-w + leg, 0.86f, -d + 0.002f), vec3(w - leg, 0.95f, -d + 2 * leg - 0.002f), back);
    addBox(mesh, vec3(-w + leg, 0.56f, -d + 0.006f), vec3(w - leg, 0.60f, -d + 2 * leg - 0.006f), back);
    for (int k = -1; k <= 1; ++k)
        addBox(mesh, vec3(k * 0.09f - 0.02f, 0.60f, -d + 0.01f), vec3(k * 0.09f + 0.02f, 0.86f, -d + 2 * leg - 0.01f),
               back);

    useGroup(mesh, "cushion", fabric);
    addCushion(mesh, vec3(0.0f, seat + 0.065f, 0.01f), vec3(w + 0.01f, 0.035f, d + 0.0f), 0.35f, place);

    if (!checkMesh(mesh, "ch10.obj")) return false;
    PolygonFile file{"Side chair, walnut frame with an upholstered seat.\nUnits: metres, y up, front towards +z.",
                     "ch10.mtl", "chair", true, false};
    writePolygonOBJ(mesh, directory + "ch10.obj", file);
    return true;
}
