// A cast-iron street lamp: octagonal plinth, fluted-looking tapered pole with
// collars, a scrolled bracket arm and a lantern with its hood and glass bowl
// hanging from the arm's end. Written with quads and n-gon end caps kept and
// plain v faces (no normals or texture coordinates in the file).
#include <cmath>

#include "models/mesh_output.h"
#include "models/models.h"
#include "models/shapes.h"

bool writeStreetlight(const std::string& directory) {
    Mesh mesh = makeMesh();
    unsigned int iron = addMaterial(mesh, "cast_iron", vec3(0.09f, 0.20f, 0.13f), vec3(0.35f, 0.40f, 0.35f), 30.0f);
    unsigned int brass = addMaterial(mesh, "brass", vec3(0.70f, 0.52f, 0.18f), vec3(0.90f, 0.80f, 0.45f), 80.0f);
    unsigned int glass = addMaterial(mesh, "lamp_glass", vec3(1.00f, 0.93f, 0.62f), vec3(1.0f, 1.0f, 0.9f), 110.0f);
    Xform none = identityXform();

    // Radius, height in metres.
    useGroup(mesh, "plinth", iron);
    addLathe(mesh,
             roundRings({{0.24f, 0.0f},
                         {0.24f, 0.10f},
                         {0.20f, 0.14f},
                         {0.17f, 0.16f},
                         {0.15f, 0.42f},
                         {0.13f, 0.50f},
                         {0.10f, 0.54f}}),
             8, true, true, none);

    useGroup(mesh, "pole", iron);
    addLathe(mesh, roundRings({{0.075f, 0.54f}, {0.07f, 1.5f}, {0.055f, 2.9f}, {0.05f, 3.62f}}), 24, false, true, none);
    for (float y : {0.62f, 1.25f, 3.05f})
        addTorus(mesh, 0.08f - 0.008f * y, 0.022f, 24, 10, translation(vec3(0, y, 0)));

    useGroup(mesh, "finial", brass);
    addLathe(mesh,
             smoothRings(roundRings({{0.0f, 3.6f},
                                     {0.06f, 3.62f},
                                     {0.065f, 3.66f},
                                     {0.03f, 3.71f},
                                     {0.02f, 3.75f},
                                     {0.045f, 3.8f},
                                     {0.03f, 3.85f},
                                     {0.0f, 3.9f}}),
                         3),
             16, false, false, none);

    // The arm leaves the pole near its top and arches out to the lantern; a
    // scroll fills the angle beneath it.
    useGroup(mesh, "arm", iron);
    std::vector<Vec3> arm = smoothPath({vec3(0.0f, 3.40f, 0.0f), vec3(0.20f, 3.52f, 0.0f), vec3(0.50f, 3.58f, 0.0f),
                                        vec3(0.82f, 3.56f, 0.0f), vec3(0.95f, 3.50f, 0.0f)},
                                       6);
    addTube(mesh, arm, std::vector<float>(arm.size(), 0.032f), 12, true, true, none);
    std::vector<Vec3> scroll;
    for (int k = 0; k <= 40; ++k) {
        float a = 3.14159265f * (1.1f + 1.7f * k / 40.0f);
        float r = 0.16f * (1.0f - 0.6f * k / 40.0f);
        scroll.push_back(vec3(0.22f + r * std::cos(a) * 1.3f, 3.30f + r * std::sin(a) * -1.0f + 0.05f, 0.0f));
    }
    scroll.insert(scroll.begin(), vec3(0.0f, 3.12f, 0.0f));
    addTube(mesh, scroll, std::vector<float>(scroll.size(), 0.016f), 10, true, true, none);

    // The lantern: a hanger, the hood, the bowl of glass and a drop finial.
    Xform lamp = translation(vec3(0.95f, 0.0f, 0.0f));
    useGroup(mesh, "lantern", iron);
    addLathe(mesh, roundRings({{0.018f, 3.30f}, {0.018f, 3.50f}}), 10, false, true, lamp);
    addLathe(
        mesh,
        roundRings({{0.20f, 3.17f}, {0.205f, 3.19f}, {0.14f, 3.25f}, {0.06f, 3.30f}, {0.035f, 3.33f}, {0.0f, 3.34f}}),
        16, true, false, lamp);
    useGroup(mesh, "glass", glass);
    addLathe(
        mesh,
        smoothRings(roundRings({{0.0f, 2.95f}, {0.07f, 2.97f}, {0.13f, 3.03f}, {0.165f, 3.11f}, {0.17f, 3.17f}}), 3),
        16, false, true, lamp);
    useGroup(mesh, "drop", brass);
    addEllipsoid(mesh, vec3(0.0f, 2.94f, 0.0f), vec3(0.025f, 0.035f, 0.025f), 12, 8, lamp);

    if (!checkMesh(mesh, "streetlight.obj")) return false;
    PolygonFile file{"Street lamp with a bracket arm and a hanging lantern.\nCast iron, brass fittings. Units: metres.",
                     "streetlight.mtl", "street_lamp", false, false};
    writePolygonOBJ(mesh, directory + "streetlight.obj", file);
    return true;
}
