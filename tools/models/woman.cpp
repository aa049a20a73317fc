// A woman standing at ease in a knee-length dress: legs and shoes, the dress
// turned as one smooth sheet from hem to shoulders (bust and skirt folds
// shaped into it), puffed sleeves, bare arms and hands, neck, head with face details, and hair (a cap open at
// the face, locks at the temples, a long fall down the back). Densely
// tessellated so that reading and smoothing it is real work (well over 50,000
// triangles). Written with the library's writer, v//n faces.
#include <cmath>

#include "kiv/kiv.h"
#include "models/mesh_output.h"
#include "models/models.h"
#include "models/shapes.h"

namespace {

const float pi = 3.14159265f;

// The hair over the crown: an ellipsoid shell whose pole points out of the
// back of the head and which stops short of the face; `front` is the axis
// the face opening is centred on and `opening` its half angle in degrees.
// Towards the opening the shell closes in from `radii` to `rim` (the head's
// own radii) so that it meets the skin without a gap.
void addHairCap(Mesh& mesh, Vec3 centre, Vec3 radii, Vec3 rim, Vec3 front, float opening, int segments, int rings) {
    Vec3 z = normalized(front);
    Vec3 x = normalized(cross(vec3(0, 1, 0), z));
    Vec3 y = cross(z, x);
    float stop = opening * pi / 180.0f;
    SurfaceOptions o{segments, rings, true, false, false, false};
    addSurface(
        mesh, o,
        [&](float u, float v) {
            // From the back pole (v = 0) forward to the rim of the opening.
            float theta = pi - (pi - stop) * v, phi = 2.0f * pi * u;
            Vec3 d =
                x * (std::sin(theta) * std::cos(phi)) + y * (std::sin(theta) * std::sin(phi)) + z * std::cos(theta);
            if (v == 0.0f) d = z * -1.0f;
            float w = v < 0.55f ? 0.0f : (v - 0.55f) / 0.45f;
            Vec3 r = lerp(radii, rim, w * w * (3.0f - 2.0f * w));
            // Below the middle it follows the jaw the way the head does.
            float t = d.y < 0.0f ? d.y * d.y : 0.0f;
            return centre + vec3(d.x * r.x * (1.0f - 0.3f * t), d.y * r.y * (1.0f + 0.06f * t),
                                 d.z * r.z * (1.0f - 0.12f * t) + 0.022f * t);
        },
        identityXform());
}

// The dress as one sheet of revolution through the rings (hem to neck), its
// section pushed out at the bust and the skirt falling in soft folds that
// deepen towards the hem.
void addDress(Mesh& mesh, const std::vector<Ring>& rings, int segments) {
    int last = static_cast<int>(rings.size()) - 1;
    SurfaceOptions o{segments, last, true, false, false, false};
    addSurface(
        mesh, o,
        [&](float u, float v) {
            const Ring& r = rings[static_cast<size_t>(std::lround(v * last))];
            float a = 2.0f * pi * u;
            float scale = 1.0f;
            // Front is a = 3/2 pi; the bust sits a little either side of it.
            for (float side : {-0.36f, 0.36f}) {
                float da = (a - (1.5f * pi + side)) / 0.32f, dy = (r.y - 1.245f) / 0.055f;
                scale += 0.42f * std::exp(-da * da - dy * dy);
            }
            if (r.y < 0.9f) scale += 0.05f * std::pow((0.9f - r.y) / 0.4f, 1.5f) * std::sin(10.0f * a);
            return Vec3{r.rx * scale * std::cos(a), r.y, -r.rz * scale * std::sin(a)};
        },
        identityXform());
}

// The skull as an ellipsoid whose lower half narrows and comes forward into
// the jaw and chin.
void addHead(Mesh& mesh, Vec3 centre, Vec3 radii, int segments, int rings) {
    SurfaceOptions o{segments, rings, true, false, false, false};
    addSurface(
        mesh, o,
        [&](float u, float v) {
            float a = pi * v, phi = 2.0f * pi * u;
            float c = -std::cos(a), s = (v == 0.0f || v == 1.0f) ? 0.0f : std::sin(a);
            float t = c < 0.0f ? c * c : 0.0f;
            float x = radii.x * s * std::cos(phi) * (1.0f - 0.3f * t);
            float z = -radii.z * s * std::sin(phi) * (1.0f - 0.12f * t) + 0.022f * t;
            return centre + vec3(x, radii.y * c * (1.0f + 0.06f * t), z);
        },
        identityXform());
}

// A sweep with a flattened section that narrows to a point at its end.
void addLock(Mesh& mesh, const std::vector<Vec3>& points, float widest, float flat, int segments, int samples) {
    std::vector<Vec3> path;
    for (const Vec3& p : smoothPath(points, samples)) path.push_back(vec3(p.x, p.y, p.z / flat));
    std::vector<float> radius;
    for (size_t k = 0; k < path.size(); ++k) {
        float t = float(k) / (path.size() - 1);
        radius.push_back(k + 1 == path.size() ? 0.0f : widest * std::pow(std::sin(pi * (0.15f + 0.85f * t)), 0.5f));
    }
    addTube(mesh, path, radius, segments, true, false, scaling(vec3(1.0f, 1.0f, flat)));
}

}  // namespace

bool writeWoman(const std::string& directory) {
    Mesh mesh = makeMesh();
    unsigned int skin = addMaterial(mesh, "skin", vec3(0.93f, 0.75f, 0.64f), vec3(0.20f, 0.16f, 0.14f), 18.0f);
    unsigned int hair = addMaterial(mesh, "hair", vec3(0.30f, 0.17f, 0.08f), vec3(0.35f, 0.30f, 0.25f), 40.0f);
    unsigned int dress = addMaterial(mesh, "dress_silk", vec3(0.15f, 0.42f, 0.62f), vec3(0.50f, 0.55f, 0.60f), 60.0f);
    unsigned int belt = addMaterial(mesh, "belt", vec3(0.08f, 0.08f, 0.10f), vec3(0.40f, 0.40f, 0.40f), 70.0f);
    unsigned int shoes = addMaterial(mesh, "shoes", vec3(0.55f, 0.06f, 0.10f), vec3(0.60f, 0.50f, 0.50f), 90.0f);
    unsigned int eyes = addMaterial(mesh, "eyes", vec3(0.20f, 0.12f, 0.06f), vec3(0.80f, 0.80f, 0.80f), 110.0f);
    unsigned int lips = addMaterial(mesh, "lips", vec3(0.70f, 0.22f, 0.25f), vec3(0.30f, 0.25f, 0.25f), 40.0f);
    Xform none = identityXform();

    useGroup(mesh, "shoes", shoes);
    for (float s : {-1.0f, 1.0f})
        addEllipsoid(mesh, vec3(s * 0.085f, 0.035f, 0.035f), vec3(0.04f, 0.035f, 0.105f), 40, 24, none);
    useGroup(mesh, "legs", skin);
    for (float s : {-1.0f, 1.0f})
        addCapsule(mesh,
                   {vec3(s * 0.09f, 0.86f, 0.0f), vec3(s * 0.088f, 0.66f, 0.01f), vec3(s * 0.083f, 0.47f, 0.012f),
                    vec3(s * 0.084f, 0.30f, -0.004f), vec3(s * 0.085f, 0.09f, -0.01f)},
                   {0.075f, 0.06f, 0.045f, 0.048f, 0.028f}, 40, 10, none);

    // Hem, hips, waist, ribs, chest, shoulders, closing under the neck.
    useGroup(mesh, "dress", dress);
    addDress(mesh,
             smoothRings({{0.50f, 0.0f, 0.0f},
                          {0.50f, 0.28f, 0.25f},
                          {0.52f, 0.275f, 0.245f},
                          {0.70f, 0.21f, 0.18f},
                          {0.90f, 0.17f, 0.13f},
                          {1.04f, 0.125f, 0.092f},
                          {1.18f, 0.14f, 0.095f},
                          {1.30f, 0.155f, 0.095f},
                          {1.37f, 0.17f, 0.085f},
                          {1.41f, 0.12f, 0.065f},
                          {1.43f, 0.05f, 0.045f},
                          {1.435f, 0.0f, 0.0f}},
                         8),
             112);
    for (float s : {-1.0f, 1.0f})
        addEllipsoid(mesh, vec3(s * 0.168f, 1.335f, -0.005f), vec3(0.062f, 0.068f, 0.062f), 40, 24,
                     then(translation(vec3(s * -0.168f, -1.335f, 0.005f)),
                          then(rotation(vec3(0, 0, 1), s * 18.0f), translation(vec3(s * 0.168f, 1.335f, -0.005f)))));
    useGroup(mesh, "belt", belt);
    addTorus(mesh, 0.126f, 0.012f, 96, 12, then(scaling(vec3(1.0f, 1.0f, 0.74f)), translation(vec3(0, 1.04f, 0))));

    useGroup(mesh, "arms", skin);
    for (float s : {-1.0f, 1.0f})
        addCapsule(mesh,
                   {vec3(s * 0.17f, 1.34f, -0.01f), vec3(s * 0.205f, 1.10f, -0.025f), vec3(s * 0.22f, 0.89f, 0.03f)},
                   {0.046f, 0.036f, 0.029f}, 32, 12, none);
    useGroup(mesh, "hands", skin);
    for (float s : {-1.0f, 1.0f})
        addEllipsoid(mesh, vec3(s * 0.222f, 0.83f, 0.04f), vec3(0.022f, 0.052f, 0.036f), 28, 18,
                     then(translation(vec3(s * -0.222f, -0.83f, -0.04f)),
                          then(rotation(vec3(0, 0, 1), s * 5.0f), translation(vec3(s * 0.222f, 0.83f, 0.04f)))));

    useGroup(mesh, "neck", skin);
    addCapsule(mesh, {vec3(0.0f, 1.38f, -0.005f), vec3(0.0f, 1.52f, 0.005f)}, {0.047f, 0.043f}, 40, 10, none);
    useGroup(mesh, "head", skin);
    addHead(mesh, vec3(0.0f, 1.605f, 0.01f), vec3(0.074f, 0.098f, 0.088f), 56, 40);
    addEllipsoid(mesh, vec3(0.0f, 0.0f, 0.0f), vec3(0.01f, 0.02f, 0.016f), 20, 12,
                 then(rotation(vec3(1, 0, 0), -20.0f), translation(vec3(0.0f, 1.597f, 0.094f))));
    for (float s : {-1.0f, 1.0f})
        addEllipsoid(mesh, vec3(s * 0.074f, 1.6f, 0.005f), vec3(0.011f, 0.024f, 0.016f), 16, 10, none);
    useGroup(mesh, "eyes", eyes);
    for (float s : {-1.0f, 1.0f})
        addEllipsoid(mesh, vec3(s * 0.029f, 1.622f, 0.083f), vec3(0.012f, 0.008f, 0.008f), 16, 10, none);
    useGroup(mesh, "lips", lips);
    addEllipsoid(mesh, vec3(0.0f, 1.553f, 0.088f), vec3(0.02f, 0.0075f, 0.01f), 20, 10, none);

    useGroup(mesh, "hair", hair);
    addHairCap(mesh, vec3(0.0f, 1.605f, 0.01f), vec3(0.084f, 0.11f, 0.1f), vec3(0.0745f, 0.0985f, 0.0885f),
               vec3(0.0f, -0.45f, 1.0f), 62.0f, 56, 36);
    addLock(
        mesh,
        {vec3(0.0f, 1.63f, -0.05f), vec3(0.0f, 1.52f, -0.085f), vec3(0.0f, 1.38f, -0.09f), vec3(0.0f, 1.24f, -0.075f)},
        0.095f, 0.45f, 48, 10);
    for (float s : {-1.0f, 1.0f})
        addLock(mesh,
                {vec3(s * 0.05f, 1.67f, 0.0f), vec3(s * 0.082f, 1.56f, 0.0f), vec3(s * 0.09f, 1.45f, -0.02f),
                 vec3(s * 0.1f, 1.38f, -0.03f)},
                0.03f, 1.0f, 24, 10);

    if (!checkMesh(mesh, "woman.obj")) return false;
    writeModelOBJ(mesh, directory + "woman.obj", "woman.mtl", KIV_SMOOTH);
    return true;
}
