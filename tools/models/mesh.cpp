// Vector arithmetic, affine maps and the mesh record's building operations.
#include "models/mesh.h"

#include <cmath>

// Supplies the vector and affine arithmetic used to place shapes, and the operations that fill a
// mesh. An Xform multiplies a column vector by its matrix and then adds its offset. A mesh starts
// in makeMesh with a default material and group, and each face is a range in one shared corner
// array, tagged with the group current when it was added. Material and group numbers count from
// zero, vertex and texture coordinate numbers from one.
Vec3 vec3(float x, float y, float z) { return Vec3{x, y, z}; }

Vec3 operator+(Vec3 a, Vec3 b) { return Vec3{a.x + b.x, a.y + b.y, a.z + b.z}; }

Vec3 operator-(Vec3 a, Vec3 b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }

Vec3 operator*(Vec3 a, float s) { return Vec3{a.x * s, a.y * s, a.z * s}; }

float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Right-handed: x cross y gives z. Parallel inputs give the zero vector.
Vec3 cross(Vec3 a, Vec3 b) { return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

float length(Vec3 a) { return std::sqrt(dot(a, a)); }

// A zero vector comes back unchanged instead of being divided by zero, so the result is not sure
// to have unit length.
Vec3 normalized(Vec3 a) {
    float l = length(a);
    return l > 0.0f ? a * (1.0f / l) : a;
}

// t is not clamped, so values outside 0 to 1 extrapolate.
Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

Xform identityXform() {
    Xform x{};
    x.linear[0][0] = x.linear[1][1] = x.linear[2][2] = 1.0f;
    return x;
}

Xform translation(Vec3 offset) {
    Xform x = identityXform();
    x.offset = offset;
    return x;
}

Xform scaling(Vec3 factors) {
    Xform x{};
    x.linear[0][0] = factors.x;
    x.linear[1][1] = factors.y;
    x.linear[2][2] = factors.z;
    return x;
}

// Builds the axis-angle matrix; positive angles turn right-handed, so 90 degrees about y takes +z
// to +x. The axis may have any length but zero, which would leave the identity scaled by the
// cosine.
Xform rotation(Vec3 axis, float degrees) {
    Vec3 a = normalized(axis);
    double r = degrees * 3.14159265358979323846 / 180.0;
    float c = static_cast<float>(std::cos(r));
    float s = static_cast<float>(std::sin(r));
    float t = 1.0f - c;
    Xform x{};
    x.linear[0][0] = t * a.x * a.x + c;
    x.linear[0][1] = t * a.x * a.y - s * a.z;
    x.linear[0][2] = t * a.x * a.z + s * a.y;
    x.linear[1][0] = t * a.x * a.y + s * a.z;
    x.linear[1][1] = t * a.y * a.y + c;
    x.linear[1][2] = t * a.y * a.z - s * a.x;
    x.linear[2][0] = t * a.x * a.z - s * a.y;
    x.linear[2][1] = t * a.y * a.z + s * a.x;
    x.linear[2][2] = t * a.z * a.z + c;
    return x;
}

// The matrix product is second times first, so the arguments read in the order they act. Scaling
// by 2 then moving by 1 takes x = 3 to 7; the other order gives 8. The sums rely on x starting
// zeroed.
Xform then(const Xform& first, const Xform& second) {
    Xform x{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) x.linear[i][j] += second.linear[i][k] * first.linear[k][j];
    x.offset = applyPoint(second, first.offset);
    return x;
}

Vec3 applyPoint(const Xform& x, Vec3 p) {
    const float(*m)[3] = x.linear;
    return Vec3{m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + x.offset.x,
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + x.offset.y,
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + x.offset.z};
}

// Normals cannot go through the matrix as points do. With z halved, a normal along (0, 1, 1) must
// become (0, 1, 2) to stay square to the surface, where the plain matrix would give (0, 1, 0.5).
// The offset plays no part.
Vec3 applyNormal(const Xform& x, Vec3 n) {
    // The cofactor matrix is the inverse transpose up to the determinant's
    // factor, which normalising removes (its sign is kept for mirrors).
    const float(*m)[3] = x.linear;
    float c[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Taking the other two rows and columns in cyclic order builds the cofactor's
            // alternating sign in, so no separate sign factor is needed.
            int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            c[i][j] = m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1];
        }
    float det = m[0][0] * c[0][0] + m[0][1] * c[0][1] + m[0][2] * c[0][2];
    Vec3 r{c[0][0] * n.x + c[0][1] * n.y + c[0][2] * n.z, c[1][0] * n.x + c[1][1] * n.y + c[1][2] * n.z,
           c[2][0] * n.x + c[2][1] * n.y + c[2][2] * n.z};
    return normalized(det < 0.0f ? r * -1.0f : r);
}

Mesh makeMesh() {
    Mesh mesh{};
    addMaterial(mesh, "default", vec3(0.8f, 0.8f, 0.8f), vec3(0.0f, 0.0f, 0.0f), 65.0f);
    // Fixes the default's ambient apart from addMaterial's quarter rule, which gives the same 0.2
    // for a diffuse of 0.8.
    mesh.materials[0].ambient[0] = mesh.materials[0].ambient[1] = mesh.materials[0].ambient[2] = 0.2f;
    mesh.groups.push_back(MeshGroup{"default", 0, true});
    mesh.group = 0;
    return mesh;
}

// Ambient is derived as a quarter of diffuse. Names are not compared, so adding one twice makes
// two entries with different indices.
unsigned int addMaterial(Mesh& mesh, const char* name, Vec3 diffuse, Vec3 specular, float shininess) {
    MeshMaterial m{};
    m.name = name;
    float d[3] = {diffuse.x, diffuse.y, diffuse.z};
    float s[3] = {specular.x, specular.y, specular.z};
    for (int i = 0; i < 3; ++i) {
        m.diffuse[i] = d[i];
        m.ambient[i] = 0.25f * d[i];
        m.specular[i] = s[i];
    }
    m.shininess = shininess;
    mesh.materials.push_back(m);
    return static_cast<unsigned int>(mesh.materials.size() - 1);
}

// A name already present only reselects its group; the material and smooth arguments are then
// ignored, and later faces join the earlier ones.
void useGroup(Mesh& mesh, const char* name, unsigned int material, bool smooth) {
    for (unsigned int g = 0; g < mesh.groups.size(); ++g)
        if (mesh.groups[g].name == name) {
            mesh.group = g;
            return;
        }
    mesh.groups.push_back(MeshGroup{name, material, smooth});
    mesh.group = static_cast<unsigned int>(mesh.groups.size() - 1);
}

// Positions and normals grow together, so one number serves for both. The size after the push is
// returned, which makes the first vertex 1.
unsigned int addVertex(Mesh& mesh, Vec3 position, Vec3 normal) {
    mesh.positions.push_back(position);
    mesh.normals.push_back(normal);
    return static_cast<unsigned int>(mesh.positions.size());
}

unsigned int addTexcoord(Mesh& mesh, Vec2 uv) {
    mesh.texcoords.push_back(uv);
    return static_cast<unsigned int>(mesh.texcoords.size());
}

void addFace(Mesh& mesh, const std::vector<Corner>& corners) {
    // The start index must be read before the insert below, while the array's size still marks
    // where this face's corners will begin.
    MeshFace face{mesh.group, static_cast<unsigned int>(mesh.corners.size()),
                  static_cast<unsigned int>(corners.size())};
    mesh.corners.insert(mesh.corners.end(), corners.begin(), corners.end());
    mesh.faces.push_back(face);
}

void addTriangle(Mesh& mesh, Corner a, Corner b, Corner c) { addFace(mesh, {a, b, c}); }

void addQuad(Mesh& mesh, Corner a, Corner b, Corner c, Corner d) { addFace(mesh, {a, b, c, d}); }

unsigned int triangleCount(const Mesh& mesh) {
    unsigned int n = 0;
    // A polygon of n corners splits into n - 2 triangles, a quad into 2. The arithmetic is
    // unsigned, so a face with fewer than two corners would wrap round.
    for (const MeshFace& f : mesh.faces) n += f.count - 2;
    return n;
}
