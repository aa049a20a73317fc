// Turning a mesh into files: through the library's writer (triangles only),
// or through the polygon writer here, which keeps quads and larger polygons
// and writes the comments, object and smoothing lines that exporters emit.
#ifndef TOOLS_MODELS_MESH_OUTPUT_H
#define TOOLS_MODELS_MESH_OUTPUT_H

#include <string>

#include "kiv/kiv.h"
#include "models/mesh.h"

// False, after a message on standard error, when the mesh has a position or
// texture coordinate no face uses, an index out of range, or a face that fans
// into a triangle without area (each would upset smoothing or shading).
bool checkMesh(const Mesh& mesh, const char* name);

// A new KivModel laid out as the reader returns one: the polygons fanned into
// triangles, normals and texture coordinates only when asked for, empty
// groups left out, the material table and `libraryname` set.
KivModel* meshToModel(const Mesh& mesh, const char* libraryname, bool normals, bool texcoords);

// Writes `path` and its library `libraryname` beside it with kivWriteOBJ;
// `mode` gets KIV_MATERIAL added.
void writeModelOBJ(const Mesh& mesh, const std::string& path, const char* libraryname, unsigned int mode);

struct PolygonFile {
    std::string comment;      // lines of the header, each written after "# "
    const char* libraryname;  // the mtllib name; its MTL is written beside the file
    const char* objectname;   // the "o" line
    bool normals;             // write vn lines and corners with normals
    bool texcoords;           // write vt lines and corners with texture coordinates
};

// Writes `path` with polygons as they are (forms v, v/t, v//n or v/t/n by
// the two flags) and the MTL beside it with kivWriteMTL. Ends the process
// with status 1 when the file cannot be written.
void writePolygonOBJ(const Mesh& mesh, const std::string& path, const PolygonFile& file);

#endif
