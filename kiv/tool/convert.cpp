// kivtool convert: read, apply the chosen operations in one fixed order,
// write, replacing the output only once it is complete.

#include <chrono>
#include <cstdio>

#include "kivtool.h"

namespace {

struct Counts {
    unsigned int vertices, normals, texcoords, facetnorms, triangles, groups, materials;
};

Counts countsOf(const KivModel* model) {
    return {model->vertexcount,   model->normalcount, model->texcoordcount, model->facetnormcount,
            model->trianglecount, model->groupcount,  model->materialcount};
}

// --stats: one row per step, its time and the model's counts after it; the
// read row gives the counts before any operation.
struct Stats {
    bool on;
    std::chrono::steady_clock::time_point start;
};

void startStep(Stats& stats) {
    if (stats.on) stats.start = std::chrono::steady_clock::now();
}

void endStep(Stats& stats, const char* step, const KivModel* model) {
    if (!stats.on) return;
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - stats.start;
    Counts c = countsOf(model);
    std::fprintf(stderr, "%-14s %10.3f %9u %9u %9u %10u %9u %7u %9u\n", step, took.count(), c.vertices, c.normals,
                 c.texcoords, c.facetnorms, c.triangles, c.groups, c.materials);
}

void printStatsHeading(const Stats& stats) {
    if (!stats.on) return;
    std::fprintf(stderr, "%-14s %10s %9s %9s %9s %10s %9s %7s %9s\n", "step", "ms", "vertices", "normals", "texcoords",
                 "facetnorms", "triangles", "groups", "materials");
}

// Without --mode, the file gets what the model carries: its normals (or
// else its facet normals), its texture coordinates and its materials.
unsigned int carriedMode(const KivModel* model) {
    unsigned int mode = KIV_NONE;
    if (model->normals) {
        mode |= KIV_SMOOTH;
    } else if (model->facetnorms) {
        mode |= KIV_FLAT;
    }
    if (model->texcoords) mode |= KIV_TEXTURE;
    if (model->materials) mode |= KIV_MATERIAL;
    return mode;
}

// --fit: the library fits the model by its distance from the origin, so a
// model away from the origin would come out small. The middle of the box
// goes to the origin first (in double precision, as the library computes
// it); the fit then fills -1..1 on the longest axis.
void centreAndFit(KivModel* model) {
    VertexRange range = vertexRange(model);
    if (range.empty) return;
    float centre[3];
    for (int axis = 0; axis < 3; ++axis) {
        centre[axis] = static_cast<float>((static_cast<double>(range.lowest[axis]) + range.highest[axis]) / 2.0);
    }
    for (unsigned int k = 1; k <= model->vertexcount; ++k) {
        for (int axis = 0; axis < 3; ++axis) model->vertices[3 * static_cast<size_t>(k) + axis] -= centre[axis];
    }
    kivFitToUnitCube(model);
}

// The operations, in the one order they run in whatever the order of the
// options: each with the test of whether it was asked for.
struct Step {
    const char* name;
    bool (*chosen)(const ConvertOptions&);
    void (*apply)(KivModel*, const ConvertOptions&);
};

const Step steps[] = {
    {"weld", [](const ConvertOptions& o) { return o.weld; },
     [](KivModel* m, const ConvertOptions& o) { kivWeldVertices(m, o.weldepsilon); }},
    {"fit", [](const ConvertOptions& o) { return o.fit; }, [](KivModel* m, const ConvertOptions&) { centreAndFit(m); }},
    {"scale", [](const ConvertOptions& o) { return o.scale; },
     [](KivModel* m, const ConvertOptions& o) { kivScaleModel(m, o.scalefactor); }},
    {"flip", [](const ConvertOptions& o) { return o.flip; },
     [](KivModel* m, const ConvertOptions&) { kivFlipWinding(m); }},
    // Vertex normals are smoothed from facet normals, so --normals asks for both.
    {"facet-normals", [](const ConvertOptions& o) { return o.facetnormals || o.normals; },
     [](KivModel* m, const ConvertOptions&) { kivFacetNormals(m); }},
    {"normals", [](const ConvertOptions& o) { return o.normals; },
     [](KivModel* m, const ConvertOptions& o) { kivVertexNormals(m, o.creaseangle); }},
    {"planar", [](const ConvertOptions& o) { return o.planar; },
     [](KivModel* m, const ConvertOptions&) { kivPlanarTexCoords(m); }},
    {"spheremap", [](const ConvertOptions& o) { return o.spheremap; },
     [](KivModel* m, const ConvertOptions&) { kivSphereMapTexCoords(m); }},
};

void applyOperations(const ConvertOptions& options, KivModel* model, Stats& stats) {
    for (const Step& step : steps) {
        if (!step.chosen(options)) continue;
        startStep(stats);
        step.apply(model, options);
        endStep(stats, step.name, model);
    }
}

}  // namespace

int runConvert(const ConvertOptions& options) {
    Stats stats{options.stats, {}};
    printStatsHeading(stats);
    startStep(stats);
    KivError error{};
    placeMessagesIn(options.input);
    KivModel* model = readModel(options.input, &error);
    if (!model) {
        std::fprintf(stderr, "%s\n", placedMessage(options.input, error).c_str());
        return STATUS_FILE_FAILED;
    }
    endStep(stats, "read", model);

    // The sphere map takes its coordinates from the normals; without any the
    // library would stop the process on its precondition.
    if (options.spheremap && !model->normals && !options.normals) {
        std::fprintf(stderr, "kivtool: --spheremap needs normals and \"%s\" has none (add --normals ANGLE)\n",
                     options.input.c_str());
        kivDeleteModel(model);
        return STATUS_FILE_FAILED;
    }
    applyOperations(options, model, stats);

    startStep(stats);
    unsigned int mode = options.modegiven ? options.mode : carriedMode(model);
    // The faithful form reads back as the same model; the classic one is
    // what the library has always written.
    if (!options.classic) mode |= KIV_EXACT;
    std::string message;
    placeMessagesIn(options.output);
    bool written = writeModelReplacing(model, options.output, options.input, mode, &message);
    if (written) endStep(stats, "write", model);
    kivDeleteModel(model);
    if (!written) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return STATUS_FILE_FAILED;
    }
    return STATUS_DONE;
}
