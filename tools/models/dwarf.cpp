// A stocky dwarf in mid-swing: both fists on the haft of a great axe raised
// over his right shoulder, a long beard over a barrel chest, a horned
// helmet, heavy boots. Written with the library's writer as plain triangles
// (v faces, no normals or texture coordinates in the file).
#include <cmath>

#include "kiv/kiv.h"
#include "models/mesh_output.h"
#include "models/models.h"
#include "models/shapes.h"

namespace {

// Assembles the figure as one mesh of overlapping primitives, checks it and writes
// dwarf_attack.obj with its material library. Materials are registered first because useGroup
// takes the index addMaterial returned, and every shape then lands in the group selected last.
// Most parts are given directly in model coordinates, mirrored pairs through a sign s. The hands,
// the sleeve ends and the axe hang off two haft end points instead, so those must be set before
// the arms are built. A mesh that fails the check is not written.
const float pi = 3.14159265f;

// The placement whose x, y, z axes are the given directions, at `origin`.
Xform frame(Vec3 x, Vec3 y, Vec3 z, Vec3 origin) {
    // The columns of a matrix are the images of the unit axes, so each direction fills a column,
    // not a row. The placement keeps shapes undistorted only if the three directions are unit
    // length and mutually perpendicular; nothing here normalises them.
    Xform f{};
    Vec3 axes[3] = {x, y, z};
    for (int c = 0; c < 3; ++c) {
        f.linear[0][c] = axes[c].x;
        f.linear[1][c] = axes[c].y;
        f.linear[2][c] = axes[c].z;
    }
    f.offset = origin;
    return f;
}

// A sweep with a flattened section: the path is given at full depth and the
// whole tube squashed front to back by `flat`.
void addFlatTube(Mesh& mesh, const std::vector<Vec3>& points, float widest, float flat, int segments) {
    std::vector<Vec3> path;
    // Dividing z by flat cancels the scaling passed to addTube, so the centre line ends where the
    // points put it and only the section is squashed. With flat 0.55, a z of 0.27 is stored as
    // about 0.49 and comes back as 0.27. flat must not be zero.
    for (const Vec3& p : smoothPath(points, 6)) path.push_back(vec3(p.x, p.y, p.z / flat));
    std::vector<float> radius;
    for (size_t k = 0; k < path.size(); ++k) {
        float t = float(k) / (path.size() - 1);
        // The sine starts at a tenth of pi, so the root is already about 0.49 of widest, swells to
        // full width near t = 0.44 and then tapers. The tip is set to 0 outright: a float sine at
        // pi can land a hair below zero, and pow with the exponent 0.6 would turn that into NaN.
        radius.push_back(k + 1 == path.size() ? 0.0f : widest * std::pow(std::sin(pi * (0.1f + 0.9f * t)), 0.6f));
    }
    addTube(mesh, path, radius, segments, true, false, scaling(vec3(1.0f, 1.0f, flat)));
}

}  // namespace

bool writeDwarf(const std::string& directory) {
    Mesh mesh = makeMesh();
    unsigned int skin = addMaterial(mesh, "skin", vec3(0.86f, 0.62f, 0.50f), vec3(0.15f, 0.12f, 0.10f), 15.0f);
    unsigned int hair = addMaterial(mesh, "beard_ginger", vec3(0.70f, 0.33f, 0.10f), vec3(0.1f, 0.08f, 0.05f), 8.0f);
    unsigned int tunic = addMaterial(mesh, "tunic_wool", vec3(0.50f, 0.14f, 0.10f), vec3(0.05f, 0.05f, 0.05f), 6.0f);
    unsigned int cloth = addMaterial(mesh, "trousers", vec3(0.30f, 0.25f, 0.18f), vec3(0.05f, 0.05f, 0.05f), 6.0f);
    unsigned int leather = addMaterial(mesh, "leather", vec3(0.22f, 0.13f, 0.07f), vec3(0.2f, 0.15f, 0.1f), 25.0f);
    unsigned int steel = addMaterial(mesh, "steel", vec3(0.58f, 0.60f, 0.64f), vec3(0.9f, 0.9f, 0.9f), 100.0f);
    unsigned int gold = addMaterial(mesh, "gold", vec3(0.80f, 0.62f, 0.20f), vec3(0.9f, 0.8f, 0.5f), 90.0f);
    unsigned int horn = addMaterial(mesh, "horn", vec3(0.90f, 0.86f, 0.72f), vec3(0.3f, 0.3f, 0.3f), 30.0f);
    unsigned int wood = addMaterial(mesh, "ash_wood", vec3(0.55f, 0.40f, 0.22f), vec3(0.2f, 0.15f, 0.1f), 20.0f);
    Xform none = identityXform();

    useGroup(mesh, "boots", leather);
    for (float s : {-1.0f, 1.0f})
        addEllipsoid(mesh, vec3(s * 0.13f, 0.065f, 0.045f), vec3(0.085f, 0.07f, 0.135f), 24, 14, none);
    useGroup(mesh, "legs", cloth);
    // The upper end at 0.50 is hidden in the tunic, whose hem is at 0.36, and the lower end at
    // 0.12 sinks into the boot, which reaches 0.135.
    for (float s : {-1.0f, 1.0f})
        addCapsule(mesh, {vec3(s * 0.12f, 0.50f, 0.0f), vec3(s * 0.135f, 0.28f, 0.01f), vec3(s * 0.13f, 0.12f, 0.0f)},
                   {0.09f, 0.08f, 0.075f}, 20, 5, none);

    useGroup(mesh, "tunic", tunic);
    addLathe(mesh,
             smoothRings({{0.36f, 0.27f, 0.23f},
                          {0.42f, 0.27f, 0.23f},
                          {0.55f, 0.28f, 0.24f},
                          {0.75f, 0.29f, 0.24f},
                          {0.92f, 0.27f, 0.21f},
                          {1.00f, 0.22f, 0.17f},
                          {1.05f, 0.12f, 0.10f},
                          {1.07f, 0.07f, 0.07f}},
                         4),
             36, true, true, none);
    // Sleeves: the right arm bent up to the haft beside the head, the left
    // reaching across the chest to the haft's foot.
    Vec3 haftLow = vec3(0.30f, 1.02f, 0.14f), haftHigh = vec3(0.47f, 1.74f, -0.22f);
    // Fists are placed as fractions of this vector, (0.17, 0.72, -0.36), so moving either haft end
    // carries the hands, sleeve ends and axe head with it. The fraction 0.26 puts the upper fist
    // at about (0.344, 1.207, 0.046).
    Vec3 haft = haftHigh - haftLow;
    Vec3 leftFist = haftLow + haft * 0.05f, rightFist = haftLow + haft * 0.26f;
    // The sleeve ends about 0.065 from the fist's centre. With a wrist radius of 0.06 and fist
    // half axes of 0.05 or more the two overlap, so no gap opens at the wrist.
    addCapsule(mesh, {vec3(0.23f, 0.96f, 0.0f), vec3(0.44f, 0.98f, 0.0f), rightFist + vec3(0.04f, -0.05f, -0.01f)},
               {0.085f, 0.075f, 0.06f}, 20, 6, none);
    addCapsule(mesh, {vec3(-0.23f, 0.96f, 0.0f), vec3(-0.04f, 0.90f, 0.27f), leftFist + vec3(-0.05f, -0.03f, 0.0f)},
               {0.085f, 0.075f, 0.06f}, 20, 6, none);
    useGroup(mesh, "hands", skin);
    addEllipsoid(mesh, leftFist, vec3(0.055f, 0.05f, 0.05f), 16, 10, none);
    addEllipsoid(mesh, rightFist, vec3(0.055f, 0.05f, 0.05f), 16, 10, none);

    useGroup(mesh, "belt", leather);
    // Squeezing z by 0.85 turns the ring's radius of 0.285 into a depth of about 0.242, which
    // follows the tunic's oval section of 0.28 by 0.24 near this height.
    addTorus(mesh, 0.285f, 0.03f, 40, 8, then(scaling(vec3(1.0f, 1.0f, 0.85f)), translation(vec3(0, 0.56f, 0))));
    useGroup(mesh, "buckle", gold);
    addBox(mesh, vec3(-0.05f, 0.52f, 0.22f), vec3(0.05f, 0.60f, 0.26f), none);

    useGroup(mesh, "head", skin);
    addEllipsoid(mesh, vec3(0.0f, 1.15f, 0.02f), vec3(0.12f, 0.13f, 0.12f), 28, 18, none);
    addEllipsoid(mesh, vec3(0.0f, 1.125f, 0.14f), vec3(0.035f, 0.042f, 0.04f), 14, 10, none);
    for (float s : {-1.0f, 1.0f})
        addEllipsoid(mesh, vec3(s * 0.12f, 1.15f, 0.02f), vec3(0.02f, 0.035f, 0.025f), 10, 8, none);
    useGroup(mesh, "eyes", leather);
    for (float s : {-1.0f, 1.0f})
        addEllipsoid(mesh, vec3(s * 0.045f, 1.165f, 0.118f), vec3(0.015f, 0.015f, 0.012f), 10, 6, none);
    useGroup(mesh, "beard", hair);
    // The path comes forward from z 0.10 to 0.27 as it descends, because the chest behind it is up
    // to 0.24 deep.
    addFlatTube(mesh,
                {vec3(0.0f, 1.075f, 0.10f), vec3(0.0f, 1.0f, 0.17f), vec3(0.0f, 0.88f, 0.24f), vec3(0.0f, 0.74f, 0.27f),
                 vec3(0.0f, 0.60f, 0.27f)},
                0.15f, 0.55f, 24);
    for (float s : {-1.0f, 1.0f}) {
        // Built at the origin so that it tilts about its own centre; moving it first would swing
        // it round the model's origin. The sign on the angle makes both outer ends droop.
        addEllipsoid(mesh, vec3(0.0f, 0.0f, 0.0f), vec3(0.055f, 0.02f, 0.025f), 12, 8,
                     then(rotation(vec3(0, 0, 1), s * -20.0f), translation(vec3(s * 0.045f, 1.085f, 0.135f))));
        addEllipsoid(mesh, vec3(s * 0.05f, 1.188f, 0.112f), vec3(0.04f, 0.013f, 0.02f), 12, 8, none);
    }

    useGroup(mesh, "helmet", steel);
    std::vector<Ring> dome;
    for (int k = 0; k <= 12; ++k) {
        float a = 0.5f * pi * k / 12;
        // The profile is a quarter ellipse from the rim at height 1.19 to the crown at 1.35; k = 6
        // gives radius 0.095 at height 1.303. The crown is set to exactly 0 since a float cosine
        // at a right angle leaves a small remainder.
        float r = k == 12 ? 0.0f : 0.135f * std::cos(a);
        dome.push_back(Ring{1.19f + 0.16f * std::sin(a), r, r});
    }
    addLathe(mesh, dome, 32, true, false, translation(vec3(0, 0, 0.01f)));
    addTorus(mesh, 0.136f, 0.018f, 32, 8, translation(vec3(0, 1.195f, 0.01f)));
    useGroup(mesh, "horns", horn);
    for (float s : {-1.0f, 1.0f}) {
        // The root at x 0.10 lies inside the dome, whose radius at height 1.27 is about 0.117, so
        // the horn's thick end is buried.
        std::vector<Vec3> path = smoothPath({vec3(s * 0.10f, 1.27f, 0.01f), vec3(s * 0.20f, 1.31f, 0.02f),
                                             vec3(s * 0.26f, 1.40f, 0.04f), vec3(s * 0.27f, 1.49f, 0.07f)},
                                            6);
        std::vector<float> radius;
        for (size_t k = 0; k < path.size(); ++k) radius.push_back(0.04f * (1.0f - float(k) / (path.size() - 1)));
        addTube(mesh, path, radius, 14, true, false, none);
    }

    // The axe: the haft, and a bearded blade whose edge leads the swing out
    // to the right and forward.
    useGroup(mesh, "haft", wood);
    addCapsule(mesh, {haftLow - haft * 0.08f, haftHigh + haft * 0.02f}, {0.02f, 0.022f}, 12, 8, none);
    Vec3 along = normalized(haft);
    Vec3 lead = vec3(1.0f, 0.0f, 0.5f);
    // Subtracting the part of lead that runs along the haft leaves a direction square to it, as
    // frame needs. lead must not be parallel to the haft, or almost nothing remains to normalise.
    Vec3 edge = normalized(lead - along * dot(lead, along));
    // Local x points to the cutting edge, y up the haft and z through the blade's thickness.
    // Crossing x with y in this order keeps the frame right-handed, so the outlines below are not
    // mirrored.
    Xform head = frame(edge, along, normalized(cross(edge, along)), haftHigh - along * 0.06f);
    useGroup(mesh, "axe_head", steel);
    addPrism(mesh, {Vec2{-0.03f, -0.045f}, Vec2{0.10f, -0.045f}, Vec2{0.10f, 0.045f}, Vec2{-0.03f, 0.045f}}, -0.022f,
             0.022f, head);
    // The blade starts at x 0.08, inside the socket that ends at 0.10, so the two join without a
    // gap. All three axe outlines are listed anticlockwise in the local frame; keep that order
    // when moving points.
    addPrism(mesh,
             {Vec2{0.08f, -0.07f}, Vec2{0.20f, -0.16f}, Vec2{0.26f, -0.05f}, Vec2{0.27f, 0.0f}, Vec2{0.26f, 0.05f},
              Vec2{0.20f, 0.15f}, Vec2{0.08f, 0.07f}},
             -0.01f, 0.01f, head);
    addPrism(mesh, {Vec2{-0.03f, -0.035f}, Vec2{-0.02f, 0.035f}, Vec2{-0.11f, 0.0f}}, -0.015f, 0.015f, head);

    if (!checkMesh(mesh, "dwarf_attack.obj")) return false;
    writeModelOBJ(mesh, directory + "dwarf_attack.obj", "dwarf_attack.mtl", KIV_NONE);
    return true;
}
