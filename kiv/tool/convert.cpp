// kivtool convert: read, apply the chosen operations in one fixed order,
// write, replacing the output only once it is complete.

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "kivtool.h"

namespace {

// What convert does, in the order it does it. A step runs when its flag is
// set; the numbers go with their step.
struct ConvertOptions {
    std::string input;
    std::string output;
    bool weld = false;
    float weldepsilon = 0.0f;
    bool fit = false;
    bool scale = false;
    float scalefactor = 1.0f;
    bool flip = false;
    bool facetnormals = false;
    bool normals = false;
    float creaseangle = 0.0f;
    bool planar = false;
    bool spheremap = false;
    bool modegiven = false;  // otherwise the mode is what the model carries
    unsigned int mode = KIV_NONE;
    bool classic = false;  // the library's classic form instead of the faithful one
    bool stats = false;
};

// What the parser fills in and runConvert completes and hands on: one command
// line, one run. A step that takes a number runs when its option was given,
// which only the option itself knows.
ConvertOptions parsed;
std::vector<std::string> modeList;
CLI::Option* weldOption;
CLI::Option* scaleOption;
CLI::Option* normalsOption;
CLI::Option* modeOption;

// What a number option accepts beyond being a finite single-precision
// float (the type the library computes in): every value, none below 0, none
// that is 0, or the angles 0 to 180.
enum NumberRange { ANY_NUMBER, NOT_NEGATIVE, NOT_ZERO, DEGREES_0_TO_180 };

CLI::Validator finiteNumber(NumberRange range) {
    return CLI::Validator(
        [range](std::string& text) -> std::string {
            char* end = nullptr;
            double value = std::strtod(text.c_str(), &end);
            if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) return "not a finite number: " + text;
            // A double beyond the float range would become infinite; one
            // below its smallest step becomes 0, which the checks below see.
            float single = static_cast<float>(value);
            if (!std::isfinite(single)) return "beyond the range of a float (3.4e38): " + text;
            if (range == NOT_NEGATIVE && single < 0) return "must not be negative: " + text;
            if (range == NOT_ZERO && single == 0) return "must not be 0: " + text;
            if (range == DEGREES_0_TO_180 && !(single >= 0 && single <= 180))
                return "must be an angle from 0 to 180: " + text;
            return std::string();
        },
        "");
}

// The words of --mode and the bits they stand for.
const struct {
    const char* name;
    unsigned int bit;
} modeWords[] = {{"none", KIV_NONE},       {"flat", KIV_FLAT},   {"smooth", KIV_SMOOTH},
                 {"texture", KIV_TEXTURE}, {"color", KIV_COLOR}, {"material", KIV_MATERIAL}};

std::vector<std::string> modeNames() {
    std::vector<std::string> names;
    for (const auto& word : modeWords) names.push_back(word.name);
    return names;
}

unsigned int modeOf(const std::vector<std::string>& names) {
    unsigned int mode = KIV_NONE;
    for (const std::string& name : names) {
        for (const auto& word : modeWords) {
            if (name == word.name) mode |= word.bit;
        }
    }
    return mode;
}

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

int convertFile(const ConvertOptions& options) {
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

}  // namespace

void addConvertOptions(CLI::App* command) {
    command->footer(
        "Files:\n"
        "  OUT and its library are written into a scratch directory beside OUT, then renamed into place, the\n"
        "  library first. A replaced file is a new file (a new inode) with the old one's permission bits, so\n"
        "  hard links to it keep the old content. A symbolic link is followed: its target is replaced (the\n"
        "  library goes beside the target) and the link stays; a library that is a link is refused. OUT that\n"
        "  is a directory, FIFO, device or socket is refused, and so is any write over the files read: the\n"
        "  library IN names, or IN itself as OUT's library. IN may be OUT; when OUT's library is the one IN\n"
        "  was read with, it is kept as it is.\n"
        "Interrupted:\n"
        "  TERM, INT or HUP remove the scratch directory; OUT and its library are then both the old files or\n"
        "  both the new ones. A convert that is killed (kill -9) or crashes leaves its scratch directory\n"
        "  (.kivtool-PID-XXXXXX, removed by the next convert into that directory) and, killed between the\n"
        "  two renames, the new library beside the old OUT; never a half-written OUT or library.");
    command->add_option("IN", parsed.input, "OBJ file to read")->required();
    command->add_option("OUT", parsed.output, "OBJ file to write")->required();
    weldOption = command->add_option("--weld", parsed.weldepsilon, "Merge vertices closer than EPS on every axis")
                     ->check(finiteNumber(NOT_NEGATIVE))
                     ->type_name("EPS");
    command->add_flag("--fit", parsed.fit,
                      "Move the centre of the model's box to the origin, then scale it so that it fills the cube "
                      "-1..1 on its longest axis");
    scaleOption = command->add_option("--scale", parsed.scalefactor, "Multiply every vertex by F")
                      ->check(finiteNumber(NOT_ZERO))
                      ->type_name("F");
    command->add_flag("--flip", parsed.flip, "Reverse every triangle's winding and its normals");
    command->add_flag("--facet-normals", parsed.facetnormals, "Compute one normal per triangle");
    normalsOption = command
                        ->add_option("--normals", parsed.creaseangle,
                                     "Compute facet normals, then vertex normals: smooth across an edge "
                                     "whose faces' normals differ by less than ANGLE degrees, creased "
                                     "where they differ by more (on a cube, 89 keeps the edges sharp "
                                     "and 91 rounds them); 0 to 180")
                        ->check(finiteNumber(DEGREES_0_TO_180))
                        ->type_name("ANGLE");
    CLI::Option* planar =
        command->add_flag("--planar", parsed.planar, "Texture coordinates from each vertex's x and z");
    CLI::Option* spheremap =
        command->add_flag("--spheremap", parsed.spheremap, "Texture coordinates from each normal's direction");
    planar->excludes(spheremap);
    modeOption = command
                     ->add_option("--mode", modeList,
                                  "What to write, a comma list of none, flat, smooth, texture, color, "
                                  "material (default: what the model carries)")
                     ->delimiter(',')
                     ->check(CLI::IsMember(modeNames()))
                     ->type_name("LIST");
    command->add_flag("--classic", parsed.classic,
                      "Write the library's classic form (six decimals, groups newest first, a \"default\" "
                      "group and material of its own) instead of the faithful one that reads back as the "
                      "same model");
    command->add_flag("--stats", parsed.stats, "Print each step's time and the counts on standard error");
}

int runConvert() {
    parsed.weld = weldOption->count() > 0;
    parsed.scale = scaleOption->count() > 0;
    parsed.normals = normalsOption->count() > 0;
    parsed.modegiven = modeOption->count() > 0;
    parsed.mode = modeOf(modeList);
    return convertFile(parsed);
}
