// Primitives the model generators assemble figures from. Each adds its faces
// to the mesh's current group, with texture coordinates on every corner and
// outward, counter-clockwise faces; `xform` places the shape.
#ifndef TOOLS_MODELS_SHAPES_H
#define TOOLS_MODELS_SHAPES_H

#include <functional>
#include <vector>

#include "models/mesh.h"

// A parametric sheet sampled on a (segmentsU + 1) x (segmentsV + 1) grid of
// u, v in 0..1. The face normal is dP/du x dP/dv. A first or last row whose
// points coincide becomes one pole vertex with a fan of triangles; a wrapped
// direction reuses its first column or row. Caps close an open first or last
// row with one flat polygon. Vertex normals average the sheet's own faces.
struct SurfaceOptions {
    int segmentsU;
    int segmentsV;
    bool wrapU;
    bool wrapV;
    bool capStart;
    bool capEnd;
};
void addSurface(Mesh& mesh, const SurfaceOptions& options, const std::function<Vec3(float u, float v)>& point,
                const Xform& xform);

// One ring of a lathe: height and the two radii of its elliptic section
// (rx along x, rz along z).
struct Ring {
    float y, rx, rz;
};

// Circular rings from (radius, height) pairs.
std::vector<Ring> roundRings(const std::vector<Vec2>& profile);

// Rings interpolated with a Catmull-Rom curve, `samples` steps per span.
std::vector<Ring> smoothRings(const std::vector<Ring>& rings, int samples);
std::vector<Vec3> smoothPath(const std::vector<Vec3>& points, int samples);

// Surface of revolution about the y axis through the rings, bottom to top.
// A ring of radius 0 at either end closes the shape with a pole.
void addLathe(Mesh& mesh, const std::vector<Ring>& rings, int segments, bool capStart, bool capEnd, const Xform& xform);

void addEllipsoid(Mesh& mesh, Vec3 centre, Vec3 radii, int segments, int rings, const Xform& xform);

// A tube swept along the path with a radius per path point, the section kept
// from twisting by parallel transport. A radius of 0 at an end closes it.
void addTube(Mesh& mesh, const std::vector<Vec3>& path, const std::vector<float>& radii, int segments, bool capStart,
             bool capEnd, const Xform& xform);

// A rounded limb through the joints (a smooth curve, radii blended between
// joints) with hemispherical ends.
void addCapsule(Mesh& mesh, const std::vector<Vec3>& joints, const std::vector<float>& radii, int segments, int samples,
                const Xform& xform);

// A ring about the y axis.
void addTorus(Mesh& mesh, float major, float minor, int segments, int sides, const Xform& xform);

// The convex polygon (counter-clockwise in x, y) extruded from z0 to z1, with
// sharp edges: each side has vertices of its own.
void addPrism(Mesh& mesh, const std::vector<Vec2>& polygon, float z0, float z1, const Xform& xform);

void addBox(Mesh& mesh, Vec3 low, Vec3 high, const Xform& xform);

#endif
