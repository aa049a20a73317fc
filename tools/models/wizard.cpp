// An old wizard in a long robe, with a flowing beard, a tall pointed hat
// whose tip bends over, and a staff topped with a crystal in his right hand.
// Written with quads kept, faces in the v/t form (no normals in the file).
#include <cmath>

#include "models/mesh_output.h"
#include "models/models.h"
#include "models/shapes.h"

bool writeWizard(const std::string& directory) {
    Mesh mesh = makeMesh();
    unsigned int robe = addMaterial(mesh, "robe_velvet", vec3(0.28f, 0.12f, 0.48f), vec3(0.15f, 0.12f, 0.18f), 12.0f);
    unsigned int hat = addMaterial(mesh, "hat_felt", vec3(0.14f, 0.16f, 0.45f), vec3(0.10f, 0.10f, 0.15f), 10.0f);
    unsigned int trim = addMaterial(mesh, "gold_trim", vec3(0.78f, 0.62f, 0.22f), vec3(0.9f, 0.8f, 0.5f), 90.0f);
    unsigned int skin = addMaterial(mesh, "skin", vec3(0.88f, 0.68f, 0.56f), vec3(0.15f, 0.12f, 0.10f), 15.0f);
    unsigned int beard = addMaterial(mesh, "beard_white", vec3(0.90f, 0.90f, 0.88f), vec3(0.1f, 0.1f, 0.1f), 6.0f);
    unsigned int wood = addMaterial(mesh, "staff_wood", vec3(0.42f, 0.27f, 0.13f), vec3(0.2f, 0.15f, 0.1f), 20.0f);
    unsigned int crystal = addMaterial(mesh, "crystal", vec3(0.35f, 0.70f, 1.00f), vec3(1.0f, 1.0f, 1.0f), 120.0f);
    Xform none = identityXform();

    useGroup(mesh, "robe", robe);
    addLathe(mesh,
             smoothRings({{0.0f, 0.34f, 0.30f},
                          {0.02f, 0.34f, 0.30f},
                          {0.35f, 0.27f, 0.22f},
                          {0.80f, 0.20f, 0.15f},
                          {1.10f, 0.19f, 0.14f},
                          {1.33f, 0.17f, 0.12f},
                          {1.40f, 0.10f, 0.08f},
                          {1.43f, 0.05f, 0.05f}},
                         4),
             40, true, true, none);
    // Wide sleeves from the shoulders, the right one forward to the staff.
    addCapsule(mesh, {vec3(-0.17f, 1.30f, 0.0f), vec3(-0.24f, 1.05f, 0.02f), vec3(-0.26f, 0.82f, 0.06f)},
               {0.06f, 0.07f, 0.095f}, 20, 6, none);
    addCapsule(mesh, {vec3(0.17f, 1.30f, 0.0f), vec3(0.27f, 1.12f, 0.05f), vec3(0.34f, 1.08f, 0.16f)},
               {0.06f, 0.07f, 0.09f}, 20, 6, none);
    useGroup(mesh, "belt", trim);
    addTorus(mesh, 0.195f, 0.015f, 40, 8, then(scaling(vec3(1.0f, 1.0f, 0.74f)), translation(vec3(0, 0.97f, 0))));
    useGroup(mesh, "hands", skin);
    addEllipsoid(mesh, vec3(-0.27f, 0.76f, 0.08f), vec3(0.04f, 0.055f, 0.045f), 16, 10, none);
    addEllipsoid(mesh, vec3(0.37f, 1.07f, 0.22f), vec3(0.045f, 0.05f, 0.05f), 16, 10, none);

    useGroup(mesh, "head", skin);
    addEllipsoid(mesh, vec3(0.0f, 1.53f, 0.0f), vec3(0.085f, 0.105f, 0.095f), 28, 18, none);
    addEllipsoid(mesh, vec3(0.0f, 1.53f, 0.095f), vec3(0.018f, 0.03f, 0.022f), 12, 8, none);
    useGroup(mesh, "beard", beard);
    // Swept down over the chest with a flattened section: the path is laid
    // out at full depth and the whole sweep squashed front to back.
    const float flat = 0.6f;
    std::vector<Vec3> beardPath =
        smoothPath({vec3(0.0f, 1.50f, 0.06f / flat), vec3(0.0f, 1.40f, 0.11f / flat), vec3(0.0f, 1.25f, 0.15f / flat),
                    vec3(0.0f, 1.08f, 0.17f / flat), vec3(0.0f, 0.93f, 0.17f / flat)},
                   6);
    std::vector<float> beardRadius;
    for (size_t k = 0; k < beardPath.size(); ++k) {
        float t = float(k) / (beardPath.size() - 1);
        beardRadius.push_back(
            k + 1 == beardPath.size() ? 0.0f : 0.095f * std::pow(std::sin(3.14159265f * (0.3f + 0.7f * t)), 0.7f));
    }
    addTube(mesh, beardPath, beardRadius, 20, true, false, scaling(vec3(1.0f, 1.0f, flat)));
    addEllipsoid(mesh, vec3(-0.028f, 1.505f, 0.088f), vec3(0.035f, 0.012f, 0.015f), 12, 8, none);
    addEllipsoid(mesh, vec3(0.028f, 1.505f, 0.088f), vec3(0.035f, 0.012f, 0.015f), 12, 8, none);

    // Hat: a broad brim, a band, and the cone swept along a path that bends
    // back and over at the top.
    useGroup(mesh, "hat", hat);
    addLathe(mesh,
             smoothRings({{1.595f, 0.09f, 0.09f},
                          {1.60f, 0.26f, 0.26f},
                          {1.612f, 0.27f, 0.27f},
                          {1.622f, 0.25f, 0.25f},
                          {1.63f, 0.10f, 0.10f}},
                         4),
             40, true, true, none);
    std::vector<Vec3> cone = smoothPath({vec3(0.0f, 1.61f, 0.0f), vec3(0.0f, 1.80f, -0.01f), vec3(0.01f, 1.98f, -0.05f),
                                         vec3(0.06f, 2.10f, -0.10f), vec3(0.14f, 2.14f, -0.13f)},
                                        8);
    std::vector<float> coneRadius;
    for (size_t k = 0; k < cone.size(); ++k) {
        float t = float(k) / (cone.size() - 1);
        coneRadius.push_back(k + 1 == cone.size() ? 0.0f : 0.115f * (1.0f - t) * (1.0f - 0.3f * t));
    }
    addTube(mesh, cone, coneRadius, 28, true, false, none);
    useGroup(mesh, "hat_band", trim);
    addTorus(mesh, 0.112f, 0.014f, 32, 8, translation(vec3(0.0f, 1.645f, 0.0f)));

    useGroup(mesh, "staff", wood);
    addCapsule(
        mesh,
        {vec3(0.38f, 0.02f, 0.24f), vec3(0.37f, 0.9f, 0.23f), vec3(0.385f, 1.6f, 0.225f), vec3(0.37f, 1.84f, 0.22f)},
        {0.018f, 0.02f, 0.022f, 0.03f}, 12, 8, none);
    useGroup(mesh, "crystal", crystal);
    addEllipsoid(mesh, vec3(0.37f, 1.92f, 0.22f), vec3(0.05f, 0.065f, 0.05f), 8, 6, none);

    if (!checkMesh(mesh, "wizard.obj")) return false;
    PolygonFile file{
        "Wizard with a pointed hat and a crystal-topped staff.\nQuads kept; texture coordinates, no normals.",
        "wizard.mtl", "wizard", false, true};
    writePolygonOBJ(mesh, directory + "wizard.obj", file);
    return true;
}
