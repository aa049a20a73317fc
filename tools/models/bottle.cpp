// A wine bottle turned on a lathe: punted base, straight body, rounded
// shoulder, long neck with a lip, a foil cap over the top and a paper label
// round the body. Written with the library's writer, v/t/n faces.
#include "kiv/kiv.h"
#include "models/mesh_output.h"
#include "models/models.h"
#include "models/shapes.h"

bool writeBottle(const std::string& directory) {
    Mesh mesh = makeMesh();
    unsigned int glass = addMaterial(mesh, "bottle_glass", vec3(0.10f, 0.32f, 0.14f), vec3(0.9f, 0.9f, 0.9f), 110.0f);
    unsigned int paper = addMaterial(mesh, "label_paper", vec3(0.90f, 0.84f, 0.66f), vec3(0.1f, 0.1f, 0.1f), 10.0f);
    unsigned int foil = addMaterial(mesh, "cap_foil", vec3(0.55f, 0.08f, 0.10f), vec3(0.7f, 0.6f, 0.6f), 70.0f);
    Xform place = rotation(vec3(1, 0, 0), 8.0f);

    // Radius, height in metres; the first point closes the base at its centre.
    useGroup(mesh, "glass", glass);
    std::vector<Vec2> body = {
        {0.0f, 0.012f},    {0.012f, 0.009f},  {0.026f, 0.002f},  {0.036f, 0.0f},    {0.0375f, 0.008f}, {0.038f, 0.03f},
        {0.038f, 0.16f},   {0.036f, 0.185f},  {0.029f, 0.205f},  {0.019f, 0.222f},  {0.0135f, 0.236f}, {0.0125f, 0.25f},
        {0.0125f, 0.275f}, {0.0142f, 0.279f}, {0.0142f, 0.285f}, {0.0115f, 0.287f}, {0.0f, 0.287f}};
    addLathe(mesh, smoothRings(roundRings(body), 4), 64, false, false, place);

    useGroup(mesh, "label", paper);
    addLathe(mesh,
             roundRings({{0.038f, 0.05f}, {0.0387f, 0.0505f}, {0.0387f, 0.09f}, {0.0387f, 0.13f}, {0.038f, 0.1305f}}),
             64, false, false, place);
    addLathe(mesh, roundRings({{0.0145f, 0.243f}, {0.0149f, 0.2433f}, {0.0149f, 0.252f}, {0.0145f, 0.2523f}}), 64,
             false, false, place);

    useGroup(mesh, "cap", foil);
    addLathe(mesh,
             smoothRings(roundRings({{0.0127f, 0.255f},
                                     {0.0132f, 0.256f},
                                     {0.0133f, 0.275f},
                                     {0.0148f, 0.279f},
                                     {0.0149f, 0.289f},
                                     {0.0135f, 0.2905f},
                                     {0.0f, 0.2905f}}),
                         3),
             64, false, false, place);

    if (!checkMesh(mesh, "bottle.obj")) return false;
    writeModelOBJ(mesh, directory + "bottle.obj", "bottle.mtl", KIV_SMOOTH | KIV_TEXTURE);
    return true;
}
