// Writes the benchmark suite's input files into a directory:
//   torus_vtn.obj  a torus of about 1M triangles with v, vt, vn and f v/t/n
//   quads_v.obj    about 1M triangles of v and f only, as quads and pentagons
//   scene.obj      about 100k triangles in 100 groups with 20 materials,
//   scene.mtl      and the material library it names
//   scene_export.obj  a file shaped like a scene export: 24 displaced
//                  spheres of v/vt/vn quads, g and usemtl lines every 37
//                  faces, every other sphere with CRLF line ends and
//                  relative indices
//   scene_export.mtl  its six materials
//   groups.obj     200k triangles, each in a group of its own name
//   usemtl.obj     200k triangles under 200k usemtl lines naming 20k
//   usemtl.mtl     materials of this library
//   blanks.obj     100 MB of blank lines, with a triangle at either end
// Usage: make_bench_inputs DIR [--scale F]; F scales every triangle count
// (0.01 makes inputs small enough for a smoke run).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const double pi = 3.14159265358979323846;

// Point and outward normal of a torus with radii R (ring) and r (tube) at
// ring angle u and tube angle v, both in turns.
void torusPoint(double R, double r, double u, double v, double* p, double* n) {
    double cu = std::cos(2 * pi * u), su = std::sin(2 * pi * u);
    double cv = std::cos(2 * pi * v), sv = std::sin(2 * pi * v);
    p[0] = (R + r * cv) * cu;
    p[1] = r * sv;
    p[2] = (R + r * cv) * su;
    n[0] = cv * cu;
    n[1] = sv;
    n[2] = cv * su;
}

FILE* openOutput(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        std::fprintf(stderr, "make_bench_inputs: can't write \"%s\"\n", path.c_str());
        std::exit(1);
    }
    // Large stdio buffer: these files run to 100 MB.
    std::setvbuf(file, nullptr, _IOFBF, 1 << 20);
    return file;
}

void closeOutput(FILE* file, const std::string& path) {
    if (std::ferror(file) || std::fclose(file) != 0) {
        std::fprintf(stderr, "make_bench_inputs: write error on \"%s\"\n", path.c_str());
        std::exit(1);
    }
}

// Grid vertex (i, j) of a rings x sides torus grid, 1-based, wrapping around.
unsigned gridIndex(unsigned i, unsigned j, unsigned rings, unsigned sides) {
    return (i % rings) * sides + (j % sides) + 1;
}

// Torus with a vertex, a texture coordinate and a normal per grid point and
// two triangles per grid cell, every corner in the v/t/n form.
void writeTorus(const std::string& path, unsigned rings, unsigned sides) {
    FILE* file = openOutput(path);
    std::fprintf(file, "# torus, %u x %u grid, %u triangles\n", rings, sides, 2 * rings * sides);
    double p[3], n[3];
    for (unsigned i = 0; i < rings; ++i)
        for (unsigned j = 0; j < sides; ++j) {
            torusPoint(1.0, 0.35, double(i) / rings, double(j) / sides, p, n);
            std::fprintf(file, "v %f %f %f\n", p[0], p[1], p[2]);
        }
    for (unsigned i = 0; i < rings; ++i)
        for (unsigned j = 0; j < sides; ++j) std::fprintf(file, "vt %f %f\n", double(i) / rings, double(j) / sides);
    for (unsigned i = 0; i < rings; ++i)
        for (unsigned j = 0; j < sides; ++j) {
            torusPoint(1.0, 0.35, double(i) / rings, double(j) / sides, p, n);
            std::fprintf(file, "vn %f %f %f\n", n[0], n[1], n[2]);
        }
    std::fprintf(file, "g torus\n");
    for (unsigned i = 0; i < rings; ++i)
        for (unsigned j = 0; j < sides; ++j) {
            unsigned a = gridIndex(i, j, rings, sides), b = gridIndex(i + 1, j, rings, sides);
            unsigned c = gridIndex(i + 1, j + 1, rings, sides), d = gridIndex(i, j + 1, rings, sides);
            std::fprintf(file, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", a, a, a, b, b, b, c, c, c);
            std::fprintf(file, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", a, a, a, c, c, c, d, d, d);
        }
    closeOutput(file, path);
}

// Torus grid whose cells alternate between quads and convex pentagons (a
// cell with a point just beyond the middle of one side inserted between
// that side's corners): 2.5 triangles a cell.
void writeQuads(const std::string& path, unsigned rings, unsigned sides) {
    FILE* file = openOutput(path);
    double p[3], n[3];
    for (unsigned i = 0; i < rings; ++i)
        for (unsigned j = 0; j < sides; ++j) {
            torusPoint(1.0, 0.5, double(i) / rings, double(j) / sides, p, n);
            std::fprintf(file, "v %f %f %f\n", p[0], p[1], p[2]);
        }
    // The pentagons' fifth points, numbered after the grid.
    for (unsigned i = 0; i < rings; ++i)
        for (unsigned j = 0; j < sides; ++j)
            if ((i + j) % 2 == 1) {
                torusPoint(1.0, 0.5, (i + 1.25) / rings, (j + 0.5) / sides, p, n);
                std::fprintf(file, "v %f %f %f\n", p[0], p[1], p[2]);
            }
    unsigned fifth = rings * sides;
    for (unsigned i = 0; i < rings; ++i)
        for (unsigned j = 0; j < sides; ++j) {
            unsigned a = gridIndex(i, j, rings, sides), b = gridIndex(i + 1, j, rings, sides);
            unsigned c = gridIndex(i + 1, j + 1, rings, sides), d = gridIndex(i, j + 1, rings, sides);
            if ((i + j) % 2 == 0)
                std::fprintf(file, "f %u %u %u %u\n", a, b, c, d);
            else
                std::fprintf(file, "f %u %u %u %u %u\n", a, b, ++fifth, c, d);
        }
    closeOutput(file, path);
}

// 100 small tori on a 10 x 10 floor, each its own group with one of 20
// materials, faces in the v//n form; the material library beside it.
void writeScene(const std::string& objpath, const std::string& mtlpath, unsigned rings, unsigned sides) {
    const unsigned materials = 20, objects = 100;
    FILE* mtl = openOutput(mtlpath);
    std::fprintf(mtl, "# scene materials\n");
    for (unsigned m = 0; m < materials; ++m) {
        double t = double(m) / materials;
        std::fprintf(mtl, "newmtl mat_%02u\n", m);
        std::fprintf(mtl, "Ka %f %f %f\n", 0.1 * t, 0.1, 0.1 * (1 - t));
        std::fprintf(mtl, "Kd %f %f %f\n", t, 0.5, 1 - t);
        std::fprintf(mtl, "Ks %f %f %f\n", 0.5, 0.5, 0.5);
        std::fprintf(mtl, "Ns %f\n", 50.0 + 40.0 * m);
        std::fprintf(mtl, "illum 2\n\n");
    }
    closeOutput(mtl, mtlpath);

    FILE* file = openOutput(objpath);
    const char* slash = std::strrchr(mtlpath.c_str(), '/');
    std::fprintf(file, "# scene of %u objects\nmtllib %s\n", objects, slash ? slash + 1 : mtlpath.c_str());
    unsigned base = 0;
    double p[3], n[3];
    for (unsigned o = 0; o < objects; ++o) {
        double ox = 3.0 * (o % 10), oz = 3.0 * (o / 10);
        std::fprintf(file, "o object_%03u\ng part_%03u\nusemtl mat_%02u\ns 1\n", o, o, o % materials);
        for (unsigned i = 0; i < rings; ++i)
            for (unsigned j = 0; j < sides; ++j) {
                torusPoint(1.0, 0.3, double(i) / rings, double(j) / sides, p, n);
                std::fprintf(file, "v %f %f %f\n", p[0] + ox, p[1], p[2] + oz);
            }
        for (unsigned i = 0; i < rings; ++i)
            for (unsigned j = 0; j < sides; ++j) {
                torusPoint(1.0, 0.3, double(i) / rings, double(j) / sides, p, n);
                std::fprintf(file, "vn %f %f %f\n", n[0], n[1], n[2]);
            }
        for (unsigned i = 0; i < rings; ++i)
            for (unsigned j = 0; j < sides; ++j) {
                unsigned a = base + gridIndex(i, j, rings, sides), b = base + gridIndex(i + 1, j, rings, sides);
                unsigned c = base + gridIndex(i + 1, j + 1, rings, sides), d = base + gridIndex(i, j + 1, rings, sides);
                std::fprintf(file, "f %u//%u %u//%u %u//%u\n", a, a, b, b, c, c);
                std::fprintf(file, "f %u//%u %u//%u %u//%u\n", a, a, c, c, d, d);
            }
        base += rings * sides;
    }
    closeOutput(file, objpath);
}

// A file shaped like a scene export: `spheres` spheres, each a grid of
// `rows` x `columns` points (rows of latitude short of the poles, columns
// around) with its radius displaced by a ripple, each point a v, a vt and a
// vn, one quad a cell in the v/t/n form. Across the file a g line every 37
// faces, over 700 names, and a usemtl line with it, over six materials.
// Every other sphere has CRLF line ends and indices relative to the end of
// its elements (-1 the last one read), as exporters write.
void writeSceneExport(const std::string& objpath, const std::string& mtlpath, unsigned spheres, unsigned rows,
                      unsigned columns) {
    const unsigned materials = 6, names = 700, run = 37;
    FILE* mtl = openOutput(mtlpath);
    std::fprintf(mtl, "# scene export materials\n");
    for (unsigned m = 0; m < materials; ++m) {
        double t = double(m) / materials;
        std::fprintf(mtl, "\nnewmtl material_%u\nNs 96.078431\nKa 1.000000 1.000000 1.000000\n", m);
        std::fprintf(mtl, "Kd %f 0.640000 %f\nKs 0.500000 0.500000 0.500000\nNi 1.000000\nd 1.000000\nillum 2\n", t,
                     1 - t);
    }
    closeOutput(mtl, mtlpath);

    FILE* file = openOutput(objpath);
    const char* slash = std::strrchr(mtlpath.c_str(), '/');
    std::fprintf(file, "# scene export, %u spheres\nmtllib %s\n", spheres, slash ? slash + 1 : mtlpath.c_str());
    unsigned base = 0, faces = 0;
    const unsigned points = rows * columns;
    for (unsigned o = 0; o < spheres; ++o) {
        bool crlf = o % 2 == 1;
        const char* end = crlf ? "\r\n" : "\n";
        double ox = 3.0 * (o % 6), oz = 3.0 * (o / 6);
        std::fprintf(file, "o sphere_%02u%s", o, end);
        for (int family = 0; family < 3; ++family)
            for (unsigned i = 0; i < rows; ++i)
                for (unsigned j = 0; j < columns; ++j) {
                    double theta = pi * (i + 0.5) / rows, phi = 2 * pi * j / columns;
                    double n[3] = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
                    double r = 1.0 + 0.08 * std::sin(6 * theta) * std::cos(5 * phi + o);
                    if (family == 0)
                        std::fprintf(file, "v %f %f %f%s", ox + r * n[0], r * n[1], oz + r * n[2], end);
                    else if (family == 1)
                        std::fprintf(file, "vt %f %f%s", double(j) / columns, 1.0 - double(i) / rows, end);
                    else
                        std::fprintf(file, "vn %f %f %f%s", n[0], n[1], n[2], end);
                }
        for (unsigned i = 0; i + 1 < rows; ++i)
            for (unsigned j = 0; j < columns; ++j) {
                if (faces % run == 0) {
                    unsigned block = faces / run;
                    std::fprintf(file, "g part_%03u%susemtl material_%u%s", block % names, end, block % materials, end);
                }
                ++faces;
                unsigned corner[4] = {i * columns + j, (i + 1) * columns + j, (i + 1) * columns + (j + 1) % columns,
                                      i * columns + (j + 1) % columns};
                std::fputc('f', file);
                for (unsigned k : corner) {
                    if (crlf) {
                        long long at = (long long)k - points;  // -points .. -1
                        std::fprintf(file, " %lld/%lld/%lld", at, at, at);
                    } else {
                        unsigned at = base + k + 1;
                        std::fprintf(file, " %u/%u/%u", at, at, at);
                    }
                }
                std::fputs(end, file);
            }
        base += points;
    }
    closeOutput(file, objpath);
}

// One triangle under `lines` mtllib lines that all name one library of
// `materials` materials, as files joined from many parts name their library
// again and again.
void writeLibraries(const std::string& objpath, const std::string& mtlpath, unsigned lines, unsigned materials) {
    FILE* mtl = openOutput(mtlpath);
    std::fprintf(mtl, "# Blender-style materials\n");
    for (unsigned m = 0; m < materials; ++m) {
        double t = double(m) / materials;
        std::fprintf(mtl, "\nnewmtl Material %06u\nNs 250.000000\nKa 1.000000 1.000000 1.000000\n", m);
        std::fprintf(mtl, "Kd %f 0.500000 %f\nKs 0.500000 0.500000 0.500000\n", t, 1 - t);
        std::fprintf(mtl, "Ke 0.000000 0.000000 0.000000\nNi 1.450000\nd 1.000000\nillum 2\n");
    }
    closeOutput(mtl, mtlpath);

    FILE* file = openOutput(objpath);
    const char* slash = std::strrchr(mtlpath.c_str(), '/');
    for (unsigned i = 0; i < lines; ++i) std::fprintf(file, "mtllib %s\n", slash ? slash + 1 : mtlpath.c_str());
    std::fprintf(file, "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl Material %06u\nf 1 2 3\n", materials / 2);
    closeOutput(file, objpath);
}

// One triangle after another, each under a group of a name of its own.
void writeGroups(const std::string& objpath, unsigned groups) {
    FILE* file = openOutput(objpath);
    std::fprintf(file, "v 0 0 0\nv 1 0 0\nv 0 1 0\n");
    for (unsigned g = 0; g < groups; ++g) std::fprintf(file, "g part%06u\nf 1 2 3\n", g);
    closeOutput(file, objpath);
}

// `lines` triangles, each after a usemtl line naming one of `materials`
// materials in an order that jumps about the library.
void writeUsemtl(const std::string& objpath, const std::string& mtlpath, unsigned lines, unsigned materials) {
    FILE* mtl = openOutput(mtlpath);
    for (unsigned m = 0; m < materials; ++m) std::fprintf(mtl, "newmtl m%06u\nKd 0.5 0.5 0.5\n", m);
    closeOutput(mtl, mtlpath);
    FILE* file = openOutput(objpath);
    const char* slash = std::strrchr(mtlpath.c_str(), '/');
    std::fprintf(file, "mtllib %s\nv 0 0 0\nv 1 0 0\nv 0 1 0\n", slash ? slash + 1 : mtlpath.c_str());
    for (unsigned i = 0; i < lines; ++i)
        std::fprintf(file, "usemtl m%06u\nf 1 2 3\n", unsigned((i * 7919ull) % materials));
    closeOutput(file, objpath);
}

// `bytes` of blank lines between two triangles: a text with nowhere to split.
void writeBlanks(const std::string& objpath, double bytes) {
    FILE* file = openOutput(objpath);
    std::fprintf(file, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const std::string block(1 << 16, '\n');
    for (double written = 0; written < bytes; written += double(block.size()))
        std::fwrite(block.data(), 1, block.size(), file);
    std::fprintf(file, "f 3 2 1\n");
    closeOutput(file, objpath);
}

// Grid sides for about `cells` cells with rings = 2 x sides, at least 3 x 3.
void gridFor(double cells, unsigned* rings, unsigned* sides) {
    double s = std::sqrt(cells / 2.0);
    *sides = s < 3 ? 3 : unsigned(s + 0.5);
    *rings = 2 * *sides < 3 ? 3 : 2 * *sides;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir;
    double scale = 1.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc)
            scale = std::atof(argv[++i]);
        else if (dir.empty() && argv[i][0] != '-')
            dir = argv[i];
        else
            dir.clear(), i = argc;
    }
    if (dir.empty() || !(scale > 0)) {
        std::fprintf(stderr, "usage: make_bench_inputs DIR [--scale F]\n");
        return 2;
    }
    unsigned rings, sides;
    gridFor(500000 * scale, &rings, &sides);  // 2 triangles a cell
    writeTorus(dir + "/torus_vtn.obj", rings, sides);
    gridFor(400000 * scale, &rings, &sides);  // 2.5 triangles a cell
    writeQuads(dir + "/quads_v.obj", rings, sides);
    gridFor(500 * scale, &rings, &sides);  // 100 objects of 2 triangles a cell
    writeScene(dir + "/scene.obj", dir + "/scene.mtl", rings, sides);
    gridFor(14600 * scale, &rings, &sides);  // 24 spheres of one quad a cell
    writeSceneExport(dir + "/scene_export.obj", dir + "/scene_export.mtl", 24, sides, rings);
    const unsigned materials = unsigned(40000 * scale) < 1 ? 1 : unsigned(40000 * scale);
    writeLibraries(dir + "/libraries.obj", dir + "/libraries.mtl", 1000, materials);
    const auto atLeast1 = [](double count) { return count < 1 ? 1u : unsigned(count); };
    writeGroups(dir + "/groups.obj", atLeast1(200000 * scale));
    writeUsemtl(dir + "/usemtl.obj", dir + "/usemtl.mtl", atLeast1(200000 * scale), atLeast1(20000 * scale));
    writeBlanks(dir + "/blanks.obj", 100e6 * scale);
    return 0;
}
