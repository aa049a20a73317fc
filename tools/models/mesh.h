// A small polygon mesh the model generators build into before the geometry
// becomes a KivModel or a polygon OBJ file: positions with one normal each,
// texture coordinates on their own, polygon faces of any size in named groups,
// and a material table whose entry 0 is "default".
#ifndef TOOLS_MODELS_MESH_H
#define TOOLS_MODELS_MESH_H

#include <string>
#include <vector>

struct Vec3 {
    float x, y, z;
};

struct Vec2 {
    float u, v;
};

Vec3 vec3(float x, float y, float z);
Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, float s);
float dot(Vec3 a, Vec3 b);
Vec3 cross(Vec3 a, Vec3 b);
float length(Vec3 a);
// a scaled to unit length; a zero vector stays zero.
Vec3 normalized(Vec3 a);
Vec3 lerp(Vec3 a, Vec3 b, float t);

// An affine map p' = linear * p + offset, rows of the 3x3 part in linear.
struct Xform {
    float linear[3][3];
    Vec3 offset;
};

Xform identityXform();
Xform translation(Vec3 offset);
Xform scaling(Vec3 factors);
// Rotation by degrees about a unit axis through the origin, right-handed.
Xform rotation(Vec3 axis, float degrees);
// The map that applies `second` after `first`.
Xform then(const Xform& first, const Xform& second);
Vec3 applyPoint(const Xform& xform, Vec3 p);
// Normals go through the inverse transpose of the linear part and come out unit.
Vec3 applyNormal(const Xform& xform, Vec3 n);

// One corner of a face: 1-based indices, 0 where the corner carries none.
// A position's normal has the position's index.
struct Corner {
    unsigned int vertex;
    unsigned int texcoord;
};

struct MeshFace {
    unsigned int group;  // index into groups
    unsigned int first;  // first corner in corners
    unsigned int count;  // 3 or more
};

struct MeshGroup {
    std::string name;
    unsigned int material;  // index into materials
    bool smooth;            // written as "s 1" rather than "s off" by the polygon writer
};

struct MeshMaterial {
    std::string name;
    float ambient[3];
    float diffuse[3];
    float specular[3];
    float shininess;  // OpenGL range 0 to 128
};

struct Mesh {
    std::vector<Vec3> positions;  // 0-based here, written 1-based
    std::vector<Vec3> normals;    // one per position
    std::vector<Vec2> texcoords;
    std::vector<Corner> corners;
    std::vector<MeshFace> faces;
    std::vector<MeshGroup> groups;
    std::vector<MeshMaterial> materials;
    unsigned int group;  // the group new faces go into
};

// An empty mesh with the material "default" and the group "default".
Mesh makeMesh();

// Adds a material with the given diffuse colour, an ambient of a quarter of
// it, and the specular colour and shininess given; returns its index.
unsigned int addMaterial(Mesh& mesh, const char* name, Vec3 diffuse, Vec3 specular, float shininess);

// Makes the group `name` current, creating it with `material` the first time.
void useGroup(Mesh& mesh, const char* name, unsigned int material, bool smooth = true);

// Adds a position with its normal; returns its 1-based index.
unsigned int addVertex(Mesh& mesh, Vec3 position, Vec3 normal);
// Adds a texture coordinate; returns its 1-based index.
unsigned int addTexcoord(Mesh& mesh, Vec2 uv);

// Adds a polygon to the current group; corners counter-clockwise seen from
// outside.
void addFace(Mesh& mesh, const std::vector<Corner>& corners);
void addTriangle(Mesh& mesh, Corner a, Corner b, Corner c);
void addQuad(Mesh& mesh, Corner a, Corner b, Corner c, Corner d);

// Number of triangles the faces make when fanned.
unsigned int triangleCount(const Mesh& mesh);

#endif
