// A football: the truncated icosahedron (the icosahedron with every edge cut
// into thirds) blown up onto a sphere. Each of its 12 pentagons and 20
// hexagons becomes a panel whose middle is still that pentagon or hexagon,
// ringed by quads and triangles that follow the sphere out to the panel's
// seams. Written with its polygons kept, faces in the v//n form.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "models/mesh_output.h"
#include "models/models.h"

namespace {

const int seamSteps = 4;    // segments along each seam
const int ringCount = 4;    // rings of quads between the middle polygon and the seam
const float middle = 0.3f;  // how far out towards the seam the middle polygon reaches

unsigned int spherePoint(Mesh& mesh, Vec3 p) {
    Vec3 n = normalized(p);
    float u = 0.5f + std::atan2(n.x, n.z) / (2.0f * 3.14159265f);
    float v = std::acos(n.y < -1.0f ? -1.0f : (n.y > 1.0f ? 1.0f : n.y)) / 3.14159265f;
    addTexcoord(mesh, Vec2{u, 1.0f - v});
    return addVertex(mesh, n, n);
}

// Adds the polygon wound so that it faces away from the ball's centre.
void addOutward(Mesh& mesh, std::vector<unsigned int> points) {
    Vec3 centre{0, 0, 0}, normal{0, 0, 0};
    for (size_t i = 0; i < points.size(); ++i) {
        Vec3 a = mesh.positions[points[i] - 1], b = mesh.positions[points[(i + 1) % points.size()] - 1];
        centre = centre + a;
        normal = normal + cross(a, b);
    }
    std::vector<Corner> corners;
    for (unsigned int k : points) corners.push_back(Corner{k, k});
    if (dot(normal, centre) < 0.0f)
        for (size_t i = 0, j = corners.size() - 1; i < j; ++i, --j) std::swap(corners[i], corners[j]);
    addFace(mesh, corners);
}

// One panel over the corners (in order round it) of a face of the polyhedron.
void addPanel(Mesh& mesh, const std::vector<Vec3>& corners) {
    size_t n = corners.size();
    Vec3 c{0, 0, 0};
    for (const Vec3& p : corners) c = c + p * (1.0f / n);
    std::vector<Vec3> seam;
    for (size_t j = 0; j < n; ++j)
        for (int k = 0; k < seamSteps; ++k)
            seam.push_back(lerp(corners[j], corners[(j + 1) % n], float(k) / seamSteps));

    std::vector<unsigned int> inner;
    for (size_t j = 0; j < n; ++j) inner.push_back(spherePoint(mesh, lerp(c, corners[j], middle)));
    addOutward(mesh, inner);

    std::vector<std::vector<unsigned int>> rings(ringCount + 1);
    for (int r = 1; r <= ringCount; ++r) {
        float s = middle + (1.0f - middle) * r / ringCount;
        for (const Vec3& p : seam) rings[r].push_back(spherePoint(mesh, lerp(c, p, s)));
    }
    size_t m = seam.size();
    // From each edge of the middle polygon out to the first ring's points.
    for (size_t j = 0; j < n; ++j) {
        unsigned int a = inner[j], b = inner[(j + 1) % n];
        const std::vector<unsigned int>& o = rings[1];
        for (int k = 0; k < seamSteps; ++k) {
            unsigned int p = o[(j * seamSteps + k) % m], q = o[(j * seamSteps + k + 1) % m];
            addOutward(mesh, {k < seamSteps / 2 ? a : b, p, q});
        }
        addOutward(mesh, {a, o[(j * seamSteps + seamSteps / 2) % m], b});
    }
    for (int r = 1; r < ringCount; ++r)
        for (size_t k = 0; k < m; ++k)
            addOutward(mesh, {rings[r][k], rings[r][(k + 1) % m], rings[r + 1][(k + 1) % m], rings[r + 1][k]});
}

// The corners of a face given as points of the plane through them, ordered
// round their centre.
std::vector<Vec3> ordered(std::vector<Vec3> points) {
    Vec3 c{0, 0, 0};
    for (const Vec3& p : points) c = c + p * (1.0f / points.size());
    Vec3 axis = normalized(c);
    Vec3 e1 = normalized(points[0] - c);
    Vec3 e2 = cross(axis, e1);
    std::sort(points.begin(), points.end(), [&](Vec3 a, Vec3 b) {
        return std::atan2(dot(a - c, e2), dot(a - c, e1)) < std::atan2(dot(b - c, e2), dot(b - c, e1));
    });
    return points;
}

}  // namespace

bool writeSoccerball(const std::string& directory) {
    Mesh mesh = makeMesh();
    unsigned int black = addMaterial(mesh, "black_leather", vec3(0.06f, 0.06f, 0.07f), vec3(0.5f, 0.5f, 0.5f), 60.0f);
    unsigned int white = addMaterial(mesh, "white_leather", vec3(0.92f, 0.92f, 0.90f), vec3(0.5f, 0.5f, 0.5f), 60.0f);

    const float phi = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<Vec3> ico;
    for (float a : {-1.0f, 1.0f})
        for (float b : {-phi, phi}) {
            ico.push_back(Vec3{0, a, b});
            ico.push_back(Vec3{a, b, 0});
            ico.push_back(Vec3{b, 0, a});
        }
    auto adjacent = [&](size_t i, size_t j) { return std::fabs(length(ico[i] - ico[j]) - 2.0f) < 1e-3f; };
    auto third = [&](size_t from, size_t to) { return lerp(ico[from], ico[to], 1.0f / 3.0f); };

    // A pentagon round each vertex of the icosahedron, each panel a group.
    char name[32];
    int panel = 0;
    for (size_t i = 0; i < ico.size(); ++i) {
        std::snprintf(name, sizeof name, "pentagon%02d", ++panel);
        useGroup(mesh, name, black);
        std::vector<Vec3> corners;
        for (size_t j = 0; j < ico.size(); ++j)
            if (j != i && adjacent(i, j)) corners.push_back(third(i, j));
        addPanel(mesh, ordered(corners));
    }
    // A hexagon in each face of the icosahedron.
    panel = 0;
    for (size_t i = 0; i < ico.size(); ++i)
        for (size_t j = i + 1; j < ico.size(); ++j)
            for (size_t k = j + 1; k < ico.size(); ++k)
                if (adjacent(i, j) && adjacent(j, k) && adjacent(i, k)) {
                    std::snprintf(name, sizeof name, "hexagon%02d", ++panel);
                    useGroup(mesh, name, white);
                    addPanel(mesh,
                             ordered({third(i, j), third(j, i), third(j, k), third(k, j), third(k, i), third(i, k)}));
                }

    if (!checkMesh(mesh, "soccerball.obj")) return false;
    PolygonFile file{"Football: 12 pentagons and 20 hexagons on a sphere.\nEach panel keeps its polygon at the middle.",
                     "soccerball.mtl", "ball", true, false};
    writePolygonOBJ(mesh, directory + "soccerball.obj", file);
    return true;
}
