// Sheets, lathes, tubes, tori and prisms built into a mesh.
#include "models/shapes.h"

#include <cmath>

namespace {

// Builds solids and sheets by appending vertices, texture coordinates and faces to a Mesh. The
// round shapes all go through one grid builder: each supplies a function of u and v from 0 to 1,
// and the builder samples it, places the points, joins them and averages the face normals. Prisms
// and boxes instead give each face its own vertices, which keeps their edges sharp. In both, a
// transform that mirrors reverses the listed winding so that faces still look outward. New faces
// land in whichever group is current.
const float pi = 3.14159265358979323846f;

// Only the sign matters to the callers: a negative determinant means the transform mirrors, as
// scaling by (-1, 1, 1) does. The offset has no influence.
float determinant(const Xform& x) {
    const float(*m)[3] = x.linear;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Area-weighted normal of a polygon (Newell's method).
Vec3 polygonNormal(const std::vector<Vec3>& points) {
    // The result's length is twice the area: a unit square listed counter-clockwise in the xy
    // plane gives (0, 0, 2). Summing over all edges also gives a usable direction for a quad that
    // is not quite flat.
    Vec3 n{0.0f, 0.0f, 0.0f};
    for (size_t i = 0; i < points.size(); ++i) {
        Vec3 a = points[i], b = points[(i + 1) % points.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// Adds a face whose corners were listed for an unmirrored placement; a
// mirroring placement turns the winding inside out, so reverse it then.
void addPlacedFace(Mesh& mesh, std::vector<Corner> corners, bool mirrored) {
    // `corners` is a copy, so the reversal does not reach the caller's list.
    if (mirrored)
        for (size_t i = 0, j = corners.size() - 1; i < j; ++i, --j) std::swap(corners[i], corners[j]);
    addFace(mesh, corners);
}

// Measures each point against the first, so a row counts as a pole when all its points lie within
// 1e-6 of that one.
bool collapsed(const std::vector<Vec3>& row) {
    for (const Vec3& p : row)
        if (length(p - row[0]) > 1e-6f) return false;
    return true;
}

// A flat polygon over the ring's points, facing away from `inside`.
void addCap(Mesh& mesh, const std::vector<Vec3>& ring, Vec3 inside) {
    std::vector<Vec3> points = ring;
    Vec3 centre{0.0f, 0.0f, 0.0f};
    for (const Vec3& p : points) centre = centre + p * (1.0f / points.size());
    Vec3 n = normalized(polygonNormal(points));
    // The points are already placed, so comparing with `inside` settles the direction even under a
    // mirroring transform; no separate flag is needed. Points and normal must be turned together
    // to stay consistent.
    if (dot(n, centre - inside) < 0.0f) {
        for (size_t i = 0, j = points.size() - 1; i < j; ++i, --j) std::swap(points[i], points[j]);
        n = n * -1.0f;
    }
    std::vector<Corner> corners;
    for (size_t i = 0; i < points.size(); ++i) {
        float a = 2.0f * pi * i / points.size();
        // The cap gets its own vertices with the flat normal. Sharing the wall's vertices would
        // blend the two normals and round off the rim.
        corners.push_back(Corner{addVertex(mesh, points[i], n),
                                 addTexcoord(mesh, Vec2{0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)})});
    }
    addFace(mesh, corners);
}

// Cubic through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the slope there, which is (p2 -
// p0) / 2 at p1.
Vec3 catmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    float t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

}  // namespace

// Faces look outward when the direction of growing u crossed with that of growing v points out of
// the shape, so `point` must be written with that in mind. Both segment counts must be at least 1,
// since they divide the parameters.
void addSurface(Mesh& mesh, const SurfaceOptions& o, const std::function<Vec3(float, float)>& point,
                const Xform& xform) {
    bool mirrored = determinant(xform) < 0.0f;
    // A wrapped direction leaves out the last line of points because it would repeat the first: 8
    // segments need 8 columns when wrapped and 9 when open.
    int columns = o.wrapU ? o.segmentsU : o.segmentsU + 1;
    int rows = o.wrapV ? o.segmentsV : o.segmentsV + 1;
    std::vector<std::vector<Vec3>> grid(rows);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            grid[j].push_back(applyPoint(xform, point(float(i) / o.segmentsU, float(j) / o.segmentsV)));
    bool poleStart = !o.wrapV && collapsed(grid[0]);
    bool poleEnd = !o.wrapV && collapsed(grid[rows - 1]);

    // Vertices, row by row; a pole row has one.
    std::vector<std::vector<unsigned int>> index(rows);
    unsigned int first = static_cast<unsigned int>(mesh.positions.size());
    for (int j = 0; j < rows; ++j) {
        bool pole = (j == 0 && poleStart) || (j == rows - 1 && poleEnd);
        unsigned int single = 0;
        for (int i = 0; i < columns; ++i) {
            if (pole && i > 0) {
                // Every column of a pole row refers to the same vertex, so the corner lookup below
                // needs no special case for positions.
                index[j].push_back(single);
                continue;
            }
            // The zero normal is the starting value of the sum gathered from the faces further
            // down.
            unsigned int k = addVertex(mesh, grid[j][i], Vec3{0.0f, 0.0f, 0.0f});
            if (pole) single = k;
            index[j].push_back(k);
        }
    }
    // Texture coordinates: a full row of segmentsU + 1 per grid row, but a
    // pole row has one per fan triangle, in the middle of its span.
    std::vector<unsigned int> texrow(o.segmentsV + 1);
    for (int j = 0; j <= o.segmentsV; ++j) {
        bool pole = (j == 0 && poleStart) || (j == o.segmentsV && poleEnd);
        texrow[j] = static_cast<unsigned int>(mesh.texcoords.size()) + 1;
        for (int i = 0; i < (pole ? o.segmentsU : o.segmentsU + 1); ++i)
            addTexcoord(mesh, Vec2{(i + (pole ? 0.5f : 0.0f)) / o.segmentsU, float(j) / o.segmentsV});
    }
    auto corner = [&](int i, int j) {
        // Positions wrap around but texture coordinates do not. With 8 wrapped segments, corner(8,
        // j) returns to the vertex of column 0 yet takes the ninth coordinate, u = 1, so the
        // texture does not run backwards across the seam.
        return Corner{index[j % rows][i % columns], texrow[j] + static_cast<unsigned int>(i)};
    };

    size_t firstFace = mesh.faces.size();
    for (int j = 0; j < o.segmentsV; ++j)
        for (int i = 0; i < o.segmentsU; ++i) {
            Corner a = corner(i, j), b = corner(i + 1, j), c = corner(i + 1, j + 1), d = corner(i, j + 1);
            // At a pole, a and b are the same vertex, so the quad shrinks to a triangle. It keeps
            // a, whose texture coordinate i is the one made for this span.
            if (j == 0 && poleStart)
                addPlacedFace(mesh, {a, c, d}, mirrored);
            else if (j == o.segmentsV - 1 && poleEnd)
                addPlacedFace(mesh, {a, b, corner(i, j + 1)}, mirrored);
            else
                addPlacedFace(mesh, {a, b, c, d}, mirrored);
        }

    // Vertex normals from the sheet's own faces.
    for (size_t f = firstFace; f < mesh.faces.size(); ++f) {
        const MeshFace& face = mesh.faces[f];
        std::vector<Vec3> points;
        for (unsigned int c = 0; c < face.count; ++c)
            points.push_back(mesh.positions[mesh.corners[face.first + c].vertex - 1]);
        // Left unnormalized so that larger faces weigh more in the sum. The corners are read in
        // their stored order, so after a mirroring transform the normals follow the corrected
        // winding.
        Vec3 n = polygonNormal(points);
        for (unsigned int c = 0; c < face.count; ++c) {
            Vec3& sum = mesh.normals[mesh.corners[face.first + c].vertex - 1];
            sum = sum + n;
        }
    }
    for (size_t k = first; k < mesh.positions.size(); ++k) {
        Vec3 n = normalized(mesh.normals[k]);
        // A vertex whose face normals cancel gets an upward normal, so that no zero vector is
        // left.
        mesh.normals[k] = length(n) > 0.0f ? n : Vec3{0.0f, 1.0f, 0.0f};
    }

    // Caps come after the normal pass because that pass runs to the end of the face list and would
    // add to their flat normals. The midpoint of two opposite points in the neighbouring row
    // serves as the inside point. A pole end is already closed and gets no cap.
    if (o.capStart && !poleStart && !o.wrapV) addCap(mesh, grid[0], grid[1][0] * 0.5f + grid[1][columns / 2] * 0.5f);
    if (o.capEnd && !poleEnd && !o.wrapV)
        addCap(mesh, grid[rows - 1], grid[rows - 2][0] * 0.5f + grid[rows - 2][columns / 2] * 0.5f);
}

// Each profile point holds the radius in u and the height in v.
std::vector<Ring> roundRings(const std::vector<Vec2>& profile) {
    std::vector<Ring> rings;
    for (const Vec2& p : profile) rings.push_back(Ring{p.v, p.u, p.u});
    return rings;
}

std::vector<Ring> smoothRings(const std::vector<Ring>& rings, int samples) {
    std::vector<Vec3> points;
    for (const Ring& r : rings) points.push_back(Vec3{r.y, r.rx, r.rz});
    std::vector<Ring> out;
    // Height and both radii travel as one point, so they stay in step. The curve can swing below
    // zero near a tip, and a negative radius would turn the ring inside out, hence the clamp.
    for (const Vec3& p : smoothPath(points, samples))
        out.push_back(Ring{p.x, p.y < 0.0f ? 0.0f : p.y, p.z < 0.0f ? 0.0f : p.z});
    return out;
}

// Returns (n - 1) * samples + 1 points that pass through all the given ones: 4 points with 5
// samples give 16. At least one point is required.
std::vector<Vec3> smoothPath(const std::vector<Vec3>& points, int samples) {
    std::vector<Vec3> out;
    size_t n = points.size();
    for (size_t k = 0; k + 1 < n; ++k) {
        // The ends lack an outer neighbour, so one is made by reflecting the second point through
        // the first, and likewise at the far end.
        Vec3 p0 = k > 0 ? points[k - 1] : points[0] * 2.0f - points[1];
        Vec3 p3 = k + 2 < n ? points[k + 2] : points[n - 1] * 2.0f - points[n - 2];
        // A span stops short of t = 1 because the next one starts at that point; the very last
        // point is added after the loop.
        for (int s = 0; s < samples; ++s)
            out.push_back(catmullRom(p0, points[k], points[k + 1], p3, float(s) / samples));
    }
    out.push_back(points[n - 1]);
    return out;
}

// Needs two rings or more, listed from low to high y for the wall to face outward. A ring with
// both radii zero becomes a pole.
void addLathe(Mesh& mesh, const std::vector<Ring>& rings, int segments, bool capStart, bool capEnd,
              const Xform& xform) {
    int last = static_cast<int>(rings.size()) - 1;
    SurfaceOptions o{segments, last, true, false, capStart, capEnd};
    addSurface(
        mesh, o,
        [&](float u, float v) {
            // v is a ring number divided by `last`, so multiplying back may land just off a whole
            // number; rounding recovers it where truncation could pick the ring before.
            const Ring& r = rings[static_cast<size_t>(std::lround(v * last))];
            float a = 2.0f * pi * u;
            return Vec3{r.rx * std::cos(a), r.y, -r.rz * std::sin(a)};
        },
        xform);
}

void addEllipsoid(Mesh& mesh, Vec3 centre, Vec3 radii, int segments, int rings, const Xform& xform) {
    std::vector<Ring> profile;
    for (int j = 0; j <= rings; ++j) {
        float a = pi * j / rings;
        // The sine of pi in float is not exactly zero, so the end radii are set to zero outright
        // to make sure both ends become poles.
        float s = j == 0 || j == rings ? 0.0f : std::sin(a);
        profile.push_back(Ring{-radii.y * std::cos(a), radii.x * s, radii.z * s});
    }
    // The shift to `centre` comes first, so `centre` is given in the coordinates that `xform` then
    // maps.
    addLathe(mesh, profile, segments, false, false, then(translation(centre), xform));
}

// `path` needs at least two points and `radii` one entry for each of them.
void addTube(Mesh& mesh, const std::vector<Vec3>& path, const std::vector<float>& radii, int segments, bool capStart,
             bool capEnd, const Xform& xform) {
    size_t n = path.size();
    std::vector<Vec3> tangents(n), normals(n), binormals(n);
    for (size_t k = 0; k < n; ++k) {
        // Uses the neighbours on both sides, and at the ends the one neighbour there is.
        Vec3 t = path[k + 1 < n ? k + 1 : k] - path[k > 0 ? k - 1 : k];
        tangents[k] = normalized(t);
    }
    Vec3 t0 = tangents[0];
    // A helper nearly parallel to the tangent would make the cross product vanish, so a steep
    // start uses the x axis instead of y.
    Vec3 helper = std::fabs(t0.y) < 0.9f ? Vec3{0.0f, 1.0f, 0.0f} : Vec3{1.0f, 0.0f, 0.0f};
    Vec3 nprev = normalized(cross(cross(t0, helper), t0));
    for (size_t k = 0; k < n; ++k) {
        Vec3 t = tangents[k];
        // Each ring takes the previous ring's normal with its part along the new tangent removed,
        // which keeps the tube from twisting between rings. If nothing remains, the previous
        // normal is kept.
        Vec3 nk = normalized(nprev - t * dot(nprev, t));
        if (length(nk) == 0.0f) nk = nprev;
        normals[k] = nk;
        binormals[k] = cross(t, nk);
        nprev = nk;
    }
    int last = static_cast<int>(n) - 1;
    SurfaceOptions o{segments, last, true, false, capStart, capEnd};
    addSurface(
        mesh, o,
        [&](float u, float v) {
            size_t k = static_cast<size_t>(std::lround(v * last));
            float a = 2.0f * pi * u;
            return path[k] + (normals[k] * std::cos(a) + binormals[k] * std::sin(a)) * radii[k];
        },
        xform);
}

// `joints` and `radii` must have equal lengths of two or more: both are smoothed with the same
// sample count, so that radius[k] belongs to centre[k].
void addCapsule(Mesh& mesh, const std::vector<Vec3>& joints, const std::vector<float>& radii, int segments, int samples,
                const Xform& xform) {
    std::vector<Vec3> centre = smoothPath(joints, samples);
    std::vector<Vec3> radiusPoints;
    for (float r : radii) radiusPoints.push_back(Vec3{r, 0.0f, 0.0f});
    std::vector<Vec3> radius = smoothPath(radiusPoints, samples);

    std::vector<Vec3> path;
    std::vector<float> r;
    int cap = segments / 4 > 3 ? segments / 4 : 3;
    Vec3 startDir = normalized(centre[1] - centre[0]);
    // Builds a rounded end as ever wider rings. With cap = 3 the angles are 0, 30 and 60 degrees,
    // giving radii of 0, 0.5 and 0.87 of the full one; the 90 degree ring is the first centre
    // point, added next. The zero radius makes a pole, so the tube needs no flat caps.
    for (int s = 0; s < cap; ++s) {
        float a = 0.5f * pi * s / cap;
        path.push_back(centre[0] - startDir * (radius[0].x * std::cos(a)));
        r.push_back(s == 0 ? 0.0f : radius[0].x * std::sin(a));
    }
    for (size_t k = 0; k < centre.size(); ++k) {
        path.push_back(centre[k]);
        r.push_back(radius[k].x);
    }
    size_t e = centre.size() - 1;
    Vec3 endDir = normalized(centre[e] - centre[e - 1]);
    for (int s = cap - 1; s >= 0; --s) {
        float a = 0.5f * pi * s / cap;
        path.push_back(centre[e] + endDir * (radius[e].x * std::cos(a)));
        r.push_back(s == 0 ? 0.0f : radius[e].x * std::sin(a));
    }
    addTube(mesh, path, r, segments, false, false, xform);
}

// Wraps both ways, so it has neither poles nor caps.
void addTorus(Mesh& mesh, float major, float minor, int segments, int sides, const Xform& xform) {
    SurfaceOptions o{segments, sides, true, true, false, false};
    addSurface(
        mesh, o,
        [&](float u, float v) {
            float a = 2.0f * pi * u, b = 2.0f * pi * v;
            float d = major + minor * std::cos(b);
            return Vec3{d * std::cos(a), minor * std::sin(b), -d * std::sin(a)};
        },
        xform);
}

// The polygon must run counter-clockwise seen from +z, with z1 above z0, for the faces to look
// outward. Its width and height must not be zero, as the cap texture divides by them.
void addPrism(Mesh& mesh, const std::vector<Vec2>& polygon, float z0, float z1, const Xform& xform) {
    bool mirrored = determinant(xform) < 0.0f;
    size_t n = polygon.size();
    auto place = [&](Vec2 p, float z) { return applyPoint(xform, Vec3{p.u, p.v, z}); };
    auto flat = [&](const std::vector<Vec3>& points, const std::vector<Vec2>& uvs) {
        Vec3 normal = normalized(polygonNormal(points));
        // The normal is computed from the listed order, which a mirroring transform turns inward,
        // so it is negated here while the winding is reversed below.
        if (mirrored) normal = normal * -1.0f;
        std::vector<Corner> corners;
        for (size_t i = 0; i < points.size(); ++i)
            corners.push_back(Corner{addVertex(mesh, points[i], normal), addTexcoord(mesh, uvs[i])});
        addPlacedFace(mesh, corners, mirrored);
    };
    // Texture space of the caps: the polygon's bounding box.
    float lowU = polygon[0].u, highU = polygon[0].u, lowV = polygon[0].v, highV = polygon[0].v;
    for (const Vec2& p : polygon) {
        lowU = std::fmin(lowU, p.u), highU = std::fmax(highU, p.u);
        lowV = std::fmin(lowV, p.v), highV = std::fmax(highV, p.v);
    }
    auto capUV = [&](Vec2 p) { return Vec2{(p.u - lowU) / (highU - lowU), (p.v - lowV) / (highV - lowV)}; };

    std::vector<Vec3> front, back;
    std::vector<Vec2> frontUV, backUV;
    for (size_t i = 0; i < n; ++i) {
        front.push_back(place(polygon[i], z1));
        frontUV.push_back(capUV(polygon[i]));
        // The back is listed in reverse so that it faces -z.
        back.push_back(place(polygon[n - 1 - i], z0));
        backUV.push_back(capUV(polygon[n - 1 - i]));
    }
    flat(front, frontUV);
    flat(back, backUV);
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = polygon[i], b = polygon[(i + 1) % n];
        flat({place(a, z0), place(b, z0), place(b, z1), place(a, z1)},
             {Vec2{0.0f, 0.0f}, Vec2{1.0f, 0.0f}, Vec2{1.0f, 1.0f}, Vec2{0.0f, 1.0f}});
    }
}

// `low` must be below `high` on each axis, or the outline and depth lose the order addPrism
// expects. The box has 6 faces with 4 vertices each, 24 in all.
void addBox(Mesh& mesh, Vec3 low, Vec3 high, const Xform& xform) {
    addPrism(mesh, {Vec2{low.x, low.y}, Vec2{high.x, low.y}, Vec2{high.x, high.y}, Vec2{low.x, high.y}}, low.z, high.z,
             xform);
}
