// kivtool's command line: the three commands, their options, and what a
// command line that makes no sense gets (a one-line reason and the usage on
// standard error, status 2).
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../platform.h"
#include "kivtool.h"

namespace {

const char* const commandNames[] = {"info", "check", "convert"};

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

bool isCommand(const char* word) {
    for (const char* name : commandNames) {
        if (std::strcmp(word, name) == 0) return true;
    }
    return false;
}

// The first word that is not an option names the command; anything else
// there would only get CLI11's "a subcommand is required".
const char* unknownCommand(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') continue;
        return isCommand(argv[i]) ? nullptr : argv[i];
    }
    return nullptr;
}

int usageError(const CLI::App& app, const std::string& reason) {
    const CLI::App* shown = &app;
    while (!shown->get_subcommands().empty()) shown = shown->get_subcommands().front();
    std::string name = shown == &app ? app.get_name() : app.get_name() + " " + shown->get_name();
    CLI::Formatter formatter;
    std::fprintf(stderr, "kivtool: %s\n%sRun \"%s --help\" for more.\n", reason.c_str(),
                 formatter.make_usage(shown, name).c_str(), name.c_str());
    return STATUS_USAGE;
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

}  // namespace

int main(int systemArgc, char** systemArgv) {
    kiv::internal::binaryStandardStreams();
    // The words as UTF-8, the form the library takes its paths in.
    std::vector<std::string> words = kiv::internal::commandLineWords(systemArgc, systemArgv);
    std::vector<char*> wordPointers;
    for (std::string& word : words) wordPointers.push_back(&word[0]);
    wordPointers.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    char** argv = wordPointers.data();

    CLI::App app{"Inspect, check and repair Wavefront OBJ files with the kiv library.", "kivtool"};
    app.set_version_flag("--version", "kivtool " KIV_VERSION_STRING);
    app.require_subcommand(1);
    // Options are --words everywhere: on Windows CLI11 would also take
    // "/word" for one, and with it every absolute path written with '/'.
    app.allow_windows_style_options(false);

    InfoOptions info;
    CLI::App* infoCommand = app.add_subcommand(
        "info", "Print each file's counts, material library, bounding size and centre, and its groups.");
    infoCommand->add_option("FILE", info.files, "OBJ files")->required();
    infoCommand->add_flag("--json", info.json,
                          "Print one JSON object per file, one per line; for a file that does not read, "
                          "{\"file\", \"error\", \"line\"} (line null when the message has none)");

    std::vector<std::string> checkFiles;
    CLI::App* checkCommand = app.add_subcommand(
        "check",
        "Read each file and say \"FILE: ok (N triangles)\", \"FILE: no triangles\" or why not "
        "(\"FILE:LINE: MESSAGE\" when the message has a line), with \", N warnings\" when the library "
        "warned (the warnings on standard error, each after FILE); status 1 when any is not ok.");
    checkCommand->add_option("FILE", checkFiles, "OBJ files")->required();

    ConvertOptions convert;
    std::vector<std::string> modeList;
    CLI::App* convertCommand = app.add_subcommand(
        "convert",
        "Read IN, apply the chosen operations in the order below, write OUT and, when materials are written, "
        "its MTL library beside it, named after OUT (out.obj, out.mtl).");
    convertCommand->footer(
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
    convertCommand->add_option("IN", convert.input, "OBJ file to read")->required();
    convertCommand->add_option("OUT", convert.output, "OBJ file to write")->required();
    CLI::Option* weld =
        convertCommand->add_option("--weld", convert.weldepsilon, "Merge vertices closer than EPS on every axis")
            ->check(finiteNumber(NOT_NEGATIVE))
            ->type_name("EPS");
    convertCommand->add_flag(
        "--fit", convert.fit,
        "Move the centre of the model's box to the origin, then scale it so that it fills the cube "
        "-1..1 on its longest axis");
    CLI::Option* scale = convertCommand->add_option("--scale", convert.scalefactor, "Multiply every vertex by F")
                             ->check(finiteNumber(NOT_ZERO))
                             ->type_name("F");
    convertCommand->add_flag("--flip", convert.flip, "Reverse every triangle's winding and its normals");
    convertCommand->add_flag("--facet-normals", convert.facetnormals, "Compute one normal per triangle");
    CLI::Option* normals = convertCommand
                               ->add_option("--normals", convert.creaseangle,
                                            "Compute facet normals, then vertex normals: smooth across an edge "
                                            "whose faces' normals differ by less than ANGLE degrees, creased "
                                            "where they differ by more (on a cube, 89 keeps the edges sharp "
                                            "and 91 rounds them); 0 to 180")
                               ->check(finiteNumber(DEGREES_0_TO_180))
                               ->type_name("ANGLE");
    CLI::Option* planar =
        convertCommand->add_flag("--planar", convert.planar, "Texture coordinates from each vertex's x and z");
    CLI::Option* spheremap =
        convertCommand->add_flag("--spheremap", convert.spheremap, "Texture coordinates from each normal's direction");
    planar->excludes(spheremap);
    CLI::Option* mode = convertCommand
                            ->add_option("--mode", modeList,
                                         "What to write, a comma list of none, flat, smooth, texture, color, "
                                         "material (default: what the model carries)")
                            ->delimiter(',')
                            ->check(CLI::IsMember(modeNames()))
                            ->type_name("LIST");
    convertCommand->add_flag("--classic", convert.classic,
                             "Write the library's classic form (six decimals, groups newest first, a \"default\" "
                             "group and material of its own) instead of the faithful one that reads back as the "
                             "same model");
    convertCommand->add_flag("--stats", convert.stats, "Print each step's time and the counts on standard error");

    if (const char* word = unknownCommand(argc, argv)) {
        return usageError(app, std::string("unknown command \"") + word + "\"");
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForAllHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForVersion& version) {
        return app.exit(version);
    } catch (const CLI::ParseError& error) {
        return usageError(app, error.what());
    }

    routeLibraryMessages();
    if (infoCommand->parsed()) return runInfo(info);
    if (checkCommand->parsed()) return runCheck(checkFiles);
    convert.weld = weld->count() > 0;
    convert.scale = scale->count() > 0;
    convert.normals = normals->count() > 0;
    convert.modegiven = mode->count() > 0;
    convert.mode = modeOf(modeList);
    return runConvert(convert);
}
