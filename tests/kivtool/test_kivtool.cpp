// kivtool's command line, `info` and `check`, run as real processes on real
// files: the generated models, small files written here and the hostile
// fixtures. What the tool reports is compared with what the library reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "kiv/test_support.h"
#include "kivtool/run_process.h"

using nlohmann::json;

namespace {

const char* const generatedModels[] = {"woman.obj",  "dwarf_attack.obj", "streetlight.obj", "bottle.obj",
                                       "wizard.obj", "ch10.obj",         "soccerball.obj",  "book.obj"};

std::string modelPath(const char* name) { return std::string(TARNOWEL_MODELS_DIR) + "/" + name; }
std::string fixturePath(const char* name) { return std::string(TARNOWEL_TEST_DATA) + "/hostile/" + name; }

// Two named groups with a material each, one normal, a box from (0, 0, 0)
// to (2, 4, 6).
const char* const boxObj =
    "mtllib box.mtl\n"
    "v 0 0 0\nv 2 0 0\nv 2 4 0\nv 0 4 6\n"
    "vn 0 0 1\n"
    "g front\nusemtl red\nf 1//1 2//1 3//1\n"
    "g back\nusemtl blue\nf 1//1 3//1 4//1\nf 1//1 2//1 4//1\n";
const char* const boxMtl = "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n";

// What the library itself says about a file that does not read.
std::string readMessage(const std::string& path) {
    KivError error{};
    KivModel* model = kivReadOBJChecked(path.c_str(), &error);
    if (model) {
        kivDeleteModel(model);
        return "(it reads)";
    }
    std::string message = error.message;
    if (!message.empty() && message.back() == '\n') message.pop_back();
    return message;
}

// ---------------------------------------------------------------------------
// The command line
// ---------------------------------------------------------------------------

struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;  // IN and OUT stand for a real model and a new file
    const char* reason;                  // part of the one-line reason
    const char* usage;                   // the usage line that follows it
};

const UsageCase usageCases[] = {
    {"NoCommand", {}, "subcommand is required", "Usage: kivtool [OPTIONS] SUBCOMMAND"},
    {"UnknownCommand", {"frob", "IN"}, "unknown command \"frob\"", "Usage: kivtool [OPTIONS] SUBCOMMAND"},
    {"InfoWithoutFiles", {"info"}, "FILE is required", "Usage: kivtool info [OPTIONS] FILE..."},
    {"UnknownOption", {"info", "--frob", "IN"}, "--frob", "Usage: kivtool info [OPTIONS] FILE..."},
    {"CheckWithoutFiles", {"check"}, "FILE is required", "Usage: kivtool check [OPTIONS] FILE..."},
    {"ConvertWithoutOutput", {"convert", "IN"}, "OUT is required", "Usage: kivtool convert [OPTIONS] IN OUT"},
    {"ConvertExtraFile", {"convert", "IN", "OUT", "IN"}, "not expected", "Usage: kivtool convert"},
    {"WeldWithoutNumber", {"convert", "IN", "OUT", "--weld"}, "--weld", "Usage: kivtool convert"},
    {"WeldNotANumber", {"convert", "IN", "OUT", "--weld", "abc"}, "abc", "Usage: kivtool convert"},
    {"WeldNegative", {"convert", "IN", "OUT", "--weld", "-0.5"}, "-0.5", "Usage: kivtool convert"},
    {"ScaleNotFinite", {"convert", "IN", "OUT", "--scale", "nan"}, "nan", "Usage: kivtool convert"},
    // Finite as a double, infinite as the float the library computes in.
    {"ScaleBeyondFloat", {"convert", "IN", "OUT", "--scale", "1e39"}, "range of a float", "Usage: kivtool convert"},
    {"ScaleJustBeyondFloat", {"convert", "IN", "OUT", "--scale", "-3.5e38"}, "-3.5e38", "Usage: kivtool convert"},
    {"ScaleHuge", {"convert", "IN", "OUT", "--scale", "1e308"}, "1e308", "Usage: kivtool convert"},
    {"ScaleHexadecimal", {"convert", "IN", "OUT", "--scale", "0x1p200"}, "0x1p200", "Usage: kivtool convert"},
    {"WeldBeyondFloat", {"convert", "IN", "OUT", "--weld", "1e39"}, "range of a float", "Usage: kivtool convert"},
    {"NormalsBeyondFloat", {"convert", "IN", "OUT", "--normals", "1e39"}, "1e39", "Usage: kivtool convert"},
    {"ScaleZero", {"convert", "IN", "OUT", "--scale", "0"}, "must not be 0", "Usage: kivtool convert"},
    {"ScaleZeroAsAFloat", {"convert", "IN", "OUT", "--scale", "1e-50"}, "must not be 0", "Usage: kivtool convert"},
    {"NormalsNegative", {"convert", "IN", "OUT", "--normals", "-1"}, "0 to 180", "Usage: kivtool convert"},
    {"NormalsAbove180", {"convert", "IN", "OUT", "--normals", "180.5"}, "0 to 180", "Usage: kivtool convert"},
    {"NormalsTrailingText", {"convert", "IN", "OUT", "--normals", "90deg"}, "90deg", "Usage: kivtool convert"},
    {"PlanarAndSpheremap", {"convert", "IN", "OUT", "--planar", "--spheremap"}, "excludes", "Usage: kivtool convert"},
    {"UnknownModeWord", {"convert", "IN", "OUT", "--mode", "smooth,shiny"}, "shiny", "Usage: kivtool convert"},
};

void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.name; }

class UsageError : public testing::TestWithParam<UsageCase> {};

// A reason on one line, the usage under it, status 2, nothing on standard
// output and no file written.
TEST_P(UsageError, SaysWhyAndHowOnStderrWithStatus2) {
    TempDir dir;
    std::vector<std::string> arguments;
    for (const std::string& word : GetParam().arguments) {
        arguments.push_back(word == "IN" ? modelPath("book.obj") : word == "OUT" ? dir.file("out.obj") : word);
    }
    ProcessResult run = runKivtool(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    std::vector<std::string> lines = linesOf(run.err);
    ASSERT_GE(lines.size(), 2u) << run.err;
    EXPECT_EQ(lines[0].rfind("kivtool: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(GetParam().reason), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind(GetParam().usage, 0), 0u) << lines[1];
    EXPECT_FALSE(std::ifstream(dir.file("out.obj")).good());
}

INSTANTIATE_TEST_SUITE_P(Commands, UsageError, testing::ValuesIn(usageCases),
                         [](const testing::TestParamInfo<UsageCase>& row) { return row.param.name; });

TEST(Kivtool, VersionIsTheLibrarysVersion) {
    ProcessResult run = runKivtool({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string("kivtool ") + KIV_VERSION_STRING + "\n");
    EXPECT_EQ(std::string(KIV_VERSION_STRING), std::to_string(KIV_VERSION_MAJOR) + "." +
                                                   std::to_string(KIV_VERSION_MINOR) + "." +
                                                   std::to_string(KIV_VERSION_PATCH));
}

TEST(Kivtool, HelpForTheToolAndForEachCommandOnStdout) {
    ProcessResult top = runKivtool({"--help"});
    EXPECT_EQ(top.status, 0);
    EXPECT_EQ(top.err, "");
    for (const char* word : {"Usage: kivtool", "info", "check", "convert", "--version"}) {
        EXPECT_NE(top.out.find(word), std::string::npos) << word;
    }
    ProcessResult convert = runKivtool({"convert", "--help"});
    EXPECT_EQ(convert.status, 0);
    for (const char* word : {"Usage: kivtool convert", "--weld", "--fit", "--scale", "--flip", "--facet-normals",
                             "--normals", "--planar", "--spheremap", "--mode", "--stats"}) {
        EXPECT_NE(convert.out.find(word), std::string::npos) << word;
    }
    for (const char* command : {"info", "check"}) {
        ProcessResult help = runKivtool({command, "--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.out.find(std::string("Usage: kivtool ") + command), std::string::npos) << help.out;
    }
}

// The commands `kivtool --help` lists, each with its summary: the lines of
// its "Subcommands:" block, a name and then the summary after the padding.
std::vector<std::pair<std::string, std::string>> listedCommands(const std::string& help) {
    std::vector<std::pair<std::string, std::string>> commands;
    bool inBlock = false;
    for (const std::string& line : linesOf(help)) {
        if (line == "Subcommands:") {
            inBlock = true;
        } else if (inBlock && line.empty()) {
            break;
        } else if (inBlock) {
            size_t nameStart = line.find_first_not_of(' ');
            size_t nameEnd = line.find(' ', nameStart);
            size_t summaryStart = line.find_first_not_of(' ', nameEnd);
            if (nameEnd == std::string::npos || summaryStart == std::string::npos) {
                ADD_FAILURE() << "not a command line: " << line;
                continue;
            }
            commands.emplace_back(line.substr(nameStart, nameEnd - nameStart), line.substr(summaryStart));
        }
    }
    return commands;
}

// Every command the tool lists is one it answers: its own --help, headed by
// the summary the list gives it, and its own usage under the reason for a
// line it does not take (never "unknown command"), so that the list and the
// dispatch cannot drift apart.
TEST(Kivtool, EveryListedCommandAnswersItsHelpAndOwnsItsLine) {
    ProcessResult top = runKivtool({"--help"});
    ASSERT_EQ(top.status, 0);
    std::vector<std::pair<std::string, std::string>> commands = listedCommands(top.out);
    std::vector<std::string> names;
    for (const auto& command : commands) names.push_back(command.first);
    for (const char* known : {"info", "check", "convert"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), known), names.end()) << known << " not in\n" << top.out;
    }
    for (const auto& command : commands) {
        const std::string& name = command.first;
        ProcessResult help = runKivtool({name, "--help"});
        EXPECT_EQ(help.status, 0) << name;
        EXPECT_EQ(help.err, "") << name;
        std::vector<std::string> lines = linesOf(help.out);
        ASSERT_GE(lines.size(), 2u) << help.out;
        EXPECT_EQ(lines[0], command.second) << name;
        EXPECT_EQ(lines[1].rfind("Usage: kivtool " + name + " ", 0), 0u) << lines[1];

        ProcessResult wrong = runKivtool({name, "--no-such-option"});
        EXPECT_EQ(wrong.status, 2) << name;
        EXPECT_EQ(wrong.out, "") << name;
        std::vector<std::string> errors = linesOf(wrong.err);
        ASSERT_GE(errors.size(), 2u) << wrong.err;
        EXPECT_EQ(errors[1].rfind("Usage: kivtool " + name + " ", 0), 0u) << errors[1];
    }
}

// ---------------------------------------------------------------------------
// info
// ---------------------------------------------------------------------------

// `info --json` on one file written with `text`: the one object it prints.
json infoOf(const TempDir& dir, const char* name, const std::string& text) {
    ProcessResult run = runKivtool({"info", "--json", dir.write(name, text)});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = linesOf(run.out);
    EXPECT_EQ(lines.size(), 1u) << run.out;
    return lines.empty() ? json() : json::parse(lines[0]);
}

TEST(KivtoolInfo, TextShowsCountsLibraryBoxAndGroupsInFileOrder) {
    TempDir dir;
    dir.write("box.mtl", boxMtl);
    std::string box = dir.write("box.obj", boxObj);
    ProcessResult run = runKivtool({"info", box});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Group names are shown as the reader keeps them, with the blank that
    // follows the g keyword.
    EXPECT_EQ(run.out, box +
                           "\n"
                           "  vertices 4, normals 1, texture coordinates 0, triangles 3\n"
                           "  groups 3, materials 3, material library box.mtl\n"
                           "  size 2 x 4 x 6, centre 1, 2, 3\n"
                           "  group                     triangles  material\n"
                           "  default                           0  default\n"
                           "   front                            1  red\n"
                           "   back                             2  blue\n");
}

TEST(KivtoolInfo, JsonHoldsEveryKeyWithTheLibrarysValues) {
    TempDir dir;
    dir.write("box.mtl", boxMtl);
    json object = infoOf(dir, "box.obj", boxObj);
    json expected = {{"file", dir.file("box.obj")},
                     {"vertices", 4},
                     {"normals", 1},
                     {"texcoords", 0},
                     {"triangles", 3},
                     {"groups",
                      {{{"name", "default"}, {"triangles", 0}, {"material", "default"}},
                       {{"name", " front"}, {"triangles", 1}, {"material", "red"}},
                       {{"name", " back"}, {"triangles", 2}, {"material", "blue"}}}},
                     {"materials", {"default", "red", "blue"}},
                     {"library", "box.mtl"},
                     {"size", {2, 4, 6}},
                     {"center", {1, 2, 3}}};
    EXPECT_EQ(object, expected);
}

// A model without a library or vertices still gives every key; the absent
// ones are null.
TEST(KivtoolInfo, JsonOfAnEmptyModelHasNullsForWhatIsAbsent) {
    TempDir dir;
    json object = infoOf(dir, "empty.obj", "");
    EXPECT_EQ(object["library"], nullptr);
    EXPECT_EQ(object["size"], nullptr);
    EXPECT_EQ(object["center"], nullptr);
    EXPECT_EQ(object["materials"], json::array());
    EXPECT_EQ(object["groups"], json::parse(R"([{"name":"default","triangles":0,"material":null}])"));
}

// One line per model, in argument order, each agreeing with the library's
// own reading of the file.
TEST(KivtoolInfo, JsonOfEveryGeneratedModelMatchesTheLibrary) {
    std::vector<std::string> arguments{"info", "--json"};
    for (const char* name : generatedModels) arguments.push_back(modelPath(name));
    ProcessResult run = runKivtool(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), std::size(generatedModels));
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(generatedModels[i]);
        json object = json::parse(lines[i]);
        KivError error{};
        KivModel* model = kivReadOBJChecked(modelPath(generatedModels[i]).c_str(), &error);
        ASSERT_NE(model, nullptr) << error.message;
        EXPECT_EQ(object["file"], modelPath(generatedModels[i]));
        EXPECT_EQ(object["vertices"], model->vertexcount);
        EXPECT_EQ(object["normals"], model->normalcount);
        EXPECT_EQ(object["texcoords"], model->texcoordcount);
        EXPECT_EQ(object["triangles"], model->trianglecount);
        EXPECT_EQ(object["library"], model->libraryname);
        ASSERT_EQ(object["materials"].size(), model->materialcount);
        for (unsigned int m = 0; m < model->materialcount; ++m) {
            EXPECT_EQ(object["materials"][m], model->materials[m].name);
        }
        // Groups oldest first: the reverse of the model's list.
        std::vector<const KivGroup*> groups;
        for (const KivGroup* g = model->groups; g; g = g->next) groups.insert(groups.begin(), g);
        ASSERT_EQ(object["groups"].size(), groups.size());
        for (size_t g = 0; g < groups.size(); ++g) {
            EXPECT_EQ(object["groups"][g]["name"], groups[g]->name);
            EXPECT_EQ(object["groups"][g]["triangles"], groups[g]->trianglecount);
            EXPECT_EQ(object["groups"][g]["material"], model->materials[groups[g]->material].name);
        }
        // The box: every vertex inside it, and on each axis one at each end.
        for (int axis = 0; axis < 3; ++axis) {
            float half = object["size"][axis].get<float>() / 2.0f;
            float center = object["center"][axis].get<float>();
            float lowest = INFINITY, highest = -INFINITY;
            for (unsigned int k = 1; k <= model->vertexcount; ++k) {
                lowest = std::fmin(lowest, model->vertices[3 * k + axis]);
                highest = std::fmax(highest, model->vertices[3 * k + axis]);
            }
            EXPECT_NEAR(center - half, lowest, 1e-5f * (1 + std::fabs(lowest)));
            EXPECT_NEAR(center + half, highest, 1e-5f * (1 + std::fabs(highest)));
        }
        kivDeleteModel(model);
    }
}

// The library's notices go to standard error, so standard output stays
// JSON; a file that does not read gets an object with its message (and
// status 1, the message on standard error too), and the files after it are
// still shown.
TEST(KivtoolInfo, NoticesOnStderrAndABadFileDoesNotStopTheRest) {
    TempDir dir;
    std::string unknown = dir.write("unknown.obj", "v 0 0 0\nusemtl nowhere\nf 1 1 1\n");
    std::string missing = dir.file("missing.obj");
    std::string token = dir.write("token.obj", "v 0 0 0\nvp 0.5 0.5\nf 1 1 1\n");
    ProcessResult run = runKivtool({"info", "--json", unknown, missing, token, modelPath("book.obj")});
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_EQ(json::parse(lines[0])["file"], unknown);
    EXPECT_EQ(json::parse(lines[1]), json({{"file", missing}, {"error", readMessage(missing)}, {"line", nullptr}}));
    EXPECT_EQ(json::parse(lines[2]), json({{"file", token}, {"error", readMessage(token)}, {"line", 2}}));
    EXPECT_EQ(json::parse(lines[3])["file"], modelPath("book.obj"));
    EXPECT_NE(run.err.find(unknown + ": kivFindMaterial():  can't find material \"nowhere\".\n"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(missing + ": " + readMessage(missing) + "\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(token + ":2: " + readMessage(token) + "\n"), std::string::npos) << run.err;
}

// Names are bytes from the file; JSON output stays valid when they are not
// UTF-8.
TEST(KivtoolInfo, JsonStaysValidForNamesThatAreNotUtf8) {
    TempDir dir;
    json object = infoOf(dir, "odd.obj", "v 0 0 0\ng caf\xe9\nf 1 1 1\n");
    EXPECT_EQ(object["groups"].size(), 2u);
    EXPECT_EQ(object["groups"][1]["triangles"], 1);
}

// ---------------------------------------------------------------------------
// check
// ---------------------------------------------------------------------------

// Every file gets its line, in order, whatever came before it: "ok" with the
// triangle count, or the reader's own message after the file and, when the
// message has one, the line: "FILE:LINE: MESSAGE".
TEST(KivtoolCheck, ReportsEveryFileAndFailsWhenOneDoesNotRead) {
    TempDir dir;
    std::string token = dir.write("token.obj", "v 0 0 0\nvp 0.5 0.5\nf 1 1 1\n");
    std::vector<std::string> files{
        modelPath("woman.obj"),  fixturePath("index_beyond_count.obj"),  token,
        dir.file("missing.obj"), fixturePath("mtllib_missing_file.obj"), modelPath("book.obj")};
    std::vector<std::string> arguments{"check"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    ProcessResult run = runKivtool(arguments);
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), files.size()) << run.out;
    for (size_t i = 0; i < files.size(); ++i) {
        KivError error{};
        KivModel* model = kivReadOBJChecked(files[i].c_str(), &error);
        std::string expected = files[i];
        if (model) {
            expected += ": ok (" + std::to_string(model->trianglecount) + " triangles)";
            kivDeleteModel(model);
        } else {
            expected += (error.line ? ":" + std::to_string(error.line) : "") + ": " + readMessage(files[i]);
        }
        EXPECT_EQ(lines[i], expected);
    }
    EXPECT_EQ(lines[2], token + ":2: kivFirstPass(): Unknown token \"vp\".");
}

// The library's messages about a file are counted on its line and shown on
// standard error, each after the file's name.
TEST(KivtoolCheck, WarningsAreCountedAndPlacedInTheirFile) {
    TempDir dir;
    std::string two = dir.write("two.obj", "v 0 0 0\nusemtl a\nf 1 1 1\ng b\nusemtl b\nf 1 1 1\n");
    std::string one = dir.write("one.obj", "v 0 0 0\nusemtl a\nf 1 1 1\n");
    std::string none = dir.write("none.obj", "v 0 0 0\nf 1 1 1\n");
    std::string lines = dir.write("lines.obj", "v 0 0 0\nusemtl a\nl 1 1\n");
    ProcessResult run = runKivtool({"check", two, one, none, lines});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, two + ": ok (2 triangles), 2 warnings\n" + one + ": ok (1 triangles), 1 warning\n" + none +
                           ": ok (1 triangles)\n" + lines + ": no triangles, 1 warning\n");
    const std::string notice = ": kivFindMaterial():  can't find material ";
    EXPECT_EQ(run.err, two + notice + "\"a\".\n" + two + notice + "\"b\".\n" + one + notice + "\"a\".\n" + lines +
                           notice + "\"a\".\n");
}

// A file without a triangle holds no model: it fails, whether the reader
// takes it (empty, lines or points only) or not (an image, UTF-16 text).
TEST(KivtoolCheck, AFileWithoutATriangleFails) {
    TempDir dir;
    const struct {
        const char* name;
        std::string text;
    } files[] = {
        {"empty.obj", ""},
        {"lines.obj", "v 0 0 0\nv 1 0 0\nl 1 2\n"},
        {"points.obj", "v 0 0 0\np 1\n"},
        {"image.jpg", std::string("\xff\xd8\xff\xe0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0\xff\xd9", 22)},
        {"utf16.obj", std::string("\xff\xfev\0 \0"
                                  "0\0 \0"
                                  "0\0 \0"
                                  "0\0\n\0f\0 \0"
                                  "1\0 \0"
                                  "1\0 \0"
                                  "1\0\n\0",
                                  32)},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        std::string path = dir.write(file.name, file.text);
        ProcessResult run = runKivtool({"check", path});
        EXPECT_EQ(run.status, 1);
        KivError error{};
        KivModel* model = kivReadOBJChecked(path.c_str(), &error);
        if (model) {
            EXPECT_EQ(run.out, path + ": no triangles\n");
            kivDeleteModel(model);
        } else {
            EXPECT_EQ(run.out.rfind(path + ":", 0), 0u) << run.out;
            EXPECT_EQ(run.out.find(": ok"), std::string::npos) << run.out;
        }
    }
}

TEST(KivtoolCheck, AllGoodIsStatus0) {
    std::vector<std::string> arguments{"check"};
    for (const char* name : generatedModels) arguments.push_back(modelPath(name));
    ProcessResult run = runKivtool(arguments);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), std::size(generatedModels));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind(modelPath(generatedModels[i]) + ": ok (", 0), 0u) << lines[i];
    }
}

// A line end inside a quoted name is spelled out, so each file keeps to one
// line of the report.
TEST(KivtoolCheck, AMessageWithALineEndInsideStaysOneLine) {
    ProcessResult run = runKivtool({"check", fixturePath("mtllib_no_name.obj"), modelPath("book.obj")});
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[0].rfind(fixturePath("mtllib_no_name.obj") + ": kivReadMTL() failed", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - 4), "\\n\".") << lines[0];
}

}  // namespace
