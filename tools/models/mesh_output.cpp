// Mesh to KivModel, and the polygon OBJ writer.
#include "models/mesh_output.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Turns a finished Mesh into a triangle-only KivModel, or into OBJ text that keeps its polygons.
// The check and the conversion walk the same fan, the first corner with each following pair, so
// the triangles tested are the ones the model gets. Vertex and texture indices are 1-based, so the
// model's coordinate arrays leave slot 0 unused while the mesh's vectors are read at index minus
// one. The check belongs before the other calls, which follow corner indices without testing them.
// Both writers build a temporary model and delete it themselves.
char* copyText(const char* text) {
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

// Coordinates as the coarser of the two writers leaves them (five decimals).
Vec3 rounded(Vec3 p) {
    // The literal 1e5 makes the arithmetic double: 0.1234567 becomes 12345.67, rounds to 12346 and
    // comes back as 0.12346.
    auto r = [](float f) { return static_cast<float>(std::round(f * 1e5) / 1e5); };
    return Vec3{r(p.x), r(p.y), r(p.z)};
}

// The mesh keeps three components and the model four, so `out` needs room for four floats; the
// fourth, alpha, is set opaque.
void setColour(float* out, const float* in) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
    out[3] = 1.0f;
}

}  // namespace

// Stops at the first problem, so one run reports one message. `name` serves only to label that
// message.
bool checkMesh(const Mesh& mesh, const char* name) {
    std::vector<char> usedVertex(mesh.positions.size(), 0), usedTexcoord(mesh.texcoords.size(), 0);
    for (const MeshFace& face : mesh.faces) {
        if (face.count < 3) {
            std::fprintf(stderr, "%s: a face of %u corners in group %s\n", name, face.count,
                         mesh.groups[face.group].name.c_str());
            return false;
        }
        for (unsigned int c = 0; c < face.count; ++c) {
            const Corner& k = mesh.corners[face.first + c];
            // Zero, which a Corner uses for "none", fails here too: every corner needs a texture
            // coordinate even if the file is later written without them. The test must precede the
            // subtractions below, where an unsigned 0 - 1 would wrap to a huge index.
            if (k.vertex < 1 || k.vertex > mesh.positions.size() || k.texcoord < 1 ||
                k.texcoord > mesh.texcoords.size()) {
                std::fprintf(stderr, "%s: corner index out of range in group %s\n", name,
                             mesh.groups[face.group].name.c_str());
                return false;
            }
            usedVertex[k.vertex - 1] = 1;
            usedTexcoord[k.texcoord - 1] = 1;
        }
        // Rounding first catches corners that differ only past the fifth decimal: 0.123451 and
        // 0.123454 both become 0.12345 and would coincide in the file. All corners of the face
        // have passed the range check by now, so the lookups are in bounds.
        Vec3 a = rounded(mesh.positions[mesh.corners[face.first].vertex - 1]);
        for (unsigned int c = 1; c + 1 < face.count; ++c) {
            Vec3 b = rounded(mesh.positions[mesh.corners[face.first + c].vertex - 1]);
            Vec3 d = rounded(mesh.positions[mesh.corners[face.first + c + 1].vertex - 1]);
            // The cross product's length is twice the triangle's area. One step of the rounded
            // grid each way gives about 1e-10, well above the limit, so only triangles that are
            // flat after rounding fail.
            if (length(cross(b - a, d - a)) < 1e-12f) {
                std::fprintf(stderr, "%s: a triangle without area in group %s\n", name,
                             mesh.groups[face.group].name.c_str());
                return false;
            }
        }
    }
    // Reported numbers are 1-based, matching the indices the corners hold.
    for (size_t k = 0; k < usedVertex.size(); ++k)
        if (!usedVertex[k]) {
            std::fprintf(stderr, "%s: vertex %zu is in no face\n", name, k + 1);
            return false;
        }
    for (size_t k = 0; k < usedTexcoord.size(); ++k)
        if (!usedTexcoord[k]) {
            std::fprintf(stderr, "%s: texture coordinate %zu is in no face\n", name, k + 1);
            return false;
        }
    return true;
}

// The caller owns the result and releases it with kivDeleteModel, as the two writers below do.
// Strings and arrays are copies, so the model does not depend on the mesh afterwards.
KivModel* meshToModel(const Mesh& mesh, const char* libraryname, bool normals, bool texcoords) {
    KivModel* model = static_cast<KivModel*>(std::calloc(1, sizeof(KivModel)));
    model->sourcepath = copyText("");
    model->libraryname = libraryname ? copyText(libraryname) : nullptr;

    unsigned int n = static_cast<unsigned int>(mesh.positions.size());
    model->vertexcount = n;
    // One extra slot lets the 1-based indices address the array directly: vertex 1 sits at floats
    // 3 to 5, and slot 0 stays zero from calloc.
    model->vertices = static_cast<float*>(std::calloc(3 * (n + 1), sizeof(float)));
    if (normals) {
        model->normalcount = n;
        model->normals = static_cast<float*>(std::calloc(3 * (n + 1), sizeof(float)));
    }
    for (unsigned int k = 0; k < n; ++k) {
        const Vec3& p = mesh.positions[k];
        float* v = model->vertices + 3 * (k + 1);
        v[0] = p.x, v[1] = p.y, v[2] = p.z;
        if (normals) {
            const Vec3& q = mesh.normals[k];
            float* w = model->normals + 3 * (k + 1);
            w[0] = q.x, w[1] = q.y, w[2] = q.z;
        }
    }
    if (texcoords) {
        unsigned int t = static_cast<unsigned int>(mesh.texcoords.size());
        model->texcoordcount = t;
        model->texcoords = static_cast<float*>(std::calloc(2 * (t + 1), sizeof(float)));
        for (unsigned int k = 0; k < t; ++k) {
            model->texcoords[2 * (k + 1)] = mesh.texcoords[k].u;
            model->texcoords[2 * (k + 1) + 1] = mesh.texcoords[k].v;
        }
    }

    // This count sizes the array that the fan loop fills, so triangleCount and that loop must
    // agree: a face of n corners gives n - 2 triangles.
    unsigned int total = triangleCount(mesh);
    model->trianglecount = total;
    model->triangles = static_cast<KivTriangle*>(std::calloc(total + 1, sizeof(KivTriangle)));
    std::vector<std::vector<unsigned int>> members(mesh.groups.size());
    unsigned int t = 0;
    for (const MeshFace& face : mesh.faces)
        for (unsigned int c = 1; c + 1 < face.count; ++c) {
            KivTriangle& tri = model->triangles[t];
            const Corner* k[3] = {&mesh.corners[face.first], &mesh.corners[face.first + c],
                                  &mesh.corners[face.first + c + 1]};
            for (int i = 0; i < 3; ++i) {
                tri.vertexindices[i] = k[i]->vertex;
                // A normal shares its position's index, so the vertex number serves for both; 0
                // marks a triangle without normals.
                tri.normalindices[i] = normals ? k[i]->vertex : 0;
                tri.texcoordindices[i] = texcoords ? k[i]->texcoord : 0;
            }
            // Unlike vertices, triangles are numbered from 0, and the group lists store these
            // numbers.
            members[face.group].push_back(t++);
        }

    unsigned int m = static_cast<unsigned int>(mesh.materials.size());
    model->materialcount = m;
    model->materials = static_cast<KivMaterial*>(std::calloc(m, sizeof(KivMaterial)));
    for (unsigned int k = 0; k < m; ++k) {
        const MeshMaterial& from = mesh.materials[k];
        KivMaterial& to = model->materials[k];
        to.name = copyText(from.name.c_str());
        setColour(to.ambient, from.ambient);
        setColour(to.diffuse, from.diffuse);
        setColour(to.specular, from.specular);
        to.shininess = from.shininess;
    }

    // The list runs from the last created group to the first, as the reader
    // builds it.
    for (size_t g = 0; g < mesh.groups.size(); ++g) {
        if (members[g].empty()) continue;
        KivGroup* group = static_cast<KivGroup*>(std::calloc(1, sizeof(KivGroup)));
        group->name = copyText(mesh.groups[g].name.c_str());
        // The index carries over unchanged because the material table above was copied in the same
        // order.
        group->material = mesh.groups[g].material;
        group->trianglecount = static_cast<unsigned int>(members[g].size());
        group->trianglecapacity = group->trianglecount;
        group->triangles = static_cast<unsigned int*>(std::malloc(members[g].size() * sizeof(unsigned int)));
        std::memcpy(group->triangles, members[g].data(), members[g].size() * sizeof(unsigned int));
        group->next = model->groups;
        model->groups = group;
        ++model->groupcount;
    }
    return model;
}

// Normals and texture coordinates go into the model only if `mode` has the matching bit.
void writeModelOBJ(const Mesh& mesh, const std::string& path, const char* libraryname, unsigned int mode) {
    KivModel* model = meshToModel(mesh, libraryname, (mode & KIV_SMOOTH) != 0, (mode & KIV_TEXTURE) != 0);
    kivWriteOBJ(model, path.c_str(), mode | KIV_MATERIAL);
    kivDeleteModel(model);
}

void writePolygonOBJ(const Mesh& mesh, const std::string& path, const PolygonFile& file) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "make_models: can't write \"%s\".\n", path.c_str());
        std::exit(1);
    }
    size_t start = 0;
    // Splits the comment at newlines: "a\nb" gives "# a" and "# b". A final newline adds no extra
    // line, and an empty comment writes nothing.
    while (start < file.comment.size()) {
        size_t end = file.comment.find('\n', start);
        if (end == std::string::npos) end = file.comment.size();
        std::fprintf(out, "# %s\n", file.comment.substr(start, end - start).c_str());
        start = end + 1;
    }
    std::fprintf(out, "# %zu vertices, %zu faces\n\n", mesh.positions.size(), mesh.faces.size());
    std::fprintf(out, "mtllib %s\n", file.libraryname);
    std::fprintf(out, "o %s\n\n", file.objectname);
    for (const Vec3& p : mesh.positions) std::fprintf(out, "v %.5f %.5f %.5f\n", p.x, p.y, p.z);
    if (file.texcoords) {
        std::fprintf(out, "\n");
        for (const Vec2& t : mesh.texcoords) std::fprintf(out, "vt %.4f %.4f\n", t.u, t.v);
    }
    if (file.normals) {
        std::fprintf(out, "\n");
        for (const Vec3& n : mesh.normals) std::fprintf(out, "vn %.4f %.4f %.4f\n", n.x, n.y, n.z);
    }
    // Faces of one group may lie apart in the list, since a group can be made current again, so
    // each group scans all faces to gather its own under one heading. The heading waits for the
    // first face, so an empty group leaves no trace.
    for (size_t g = 0; g < mesh.groups.size(); ++g) {
        bool any = false;
        for (const MeshFace& face : mesh.faces) {
            if (face.group != g) continue;
            if (!any) {
                const MeshGroup& group = mesh.groups[g];
                std::fprintf(out, "\ng %s\nusemtl %s\ns %s\n", group.name.c_str(),
                             mesh.materials[group.material].name.c_str(), group.smooth ? "1" : "off");
                any = true;
            }
            std::fprintf(out, "f");
            for (unsigned int c = 0; c < face.count; ++c) {
                const Corner& k = mesh.corners[face.first + c];
                if (file.normals && file.texcoords)
                    std::fprintf(out, " %u/%u/%u", k.vertex, k.texcoord, k.vertex);
                else if (file.normals)
                    std::fprintf(out, " %u//%u", k.vertex, k.vertex);
                else if (file.texcoords)
                    std::fprintf(out, " %u/%u", k.vertex, k.texcoord);
                else
                    std::fprintf(out, " %u", k.vertex);
            }
            std::fprintf(out, "\n");
        }
    }
    std::fclose(out);

    // Only the material table is needed for the MTL, so normals and texture coordinates are left
    // out.
    KivModel* model = meshToModel(mesh, file.libraryname, false, false);
    kivWriteMTL(model, path.c_str(), file.libraryname);
    kivDeleteModel(model);
}
