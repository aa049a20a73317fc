// kivtool's command line: the table of its commands, and what a command
// line that makes no sense gets (a one-line reason and the usage on standard
// error, status 2). Each command's options and work are in its own file.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>

#include "../platform.h"
#include "kivtool.h"

namespace {

// Every command, in the order --help lists them: its name, its line in
// --help, the call that adds its options to its own parser, and the call that
// runs it once the whole line has parsed. Nothing else names the commands; a
// new one is its file with its two calls (declared in kivtool.h) and a row
// here.
struct Command {
    const char* name;
    const char* summary;
    void (*addOptions)(CLI::App* command);
    int (*run)();
};

const Command commands[] = {
    {"info", "Print each file's counts, material library, bounding size and centre, and its groups.", addInfoOptions,
     runInfo},
    {"check",
     "Read each file and say \"FILE: ok (N triangles)\", \"FILE: no triangles\" or why not "
     "(\"FILE:LINE: MESSAGE\" when the message has a line), with \", N warnings\" when the library "
     "warned (the warnings on standard error, each after FILE); status 1 when any is not ok.",
     addCheckOptions, runCheck},
    {"convert",
     "Read IN, apply the chosen operations in the order below, write OUT and, when materials are written, "
     "its MTL library beside it, named after OUT (out.obj, out.mtl).",
     addConvertOptions, runConvert},
};

bool isCommand(const char* word) {
    for (const Command& command : commands) {
        if (std::strcmp(word, command.name) == 0) return true;
    }
    return false;
}

// The first word that is not an option names the command; anything else
// there would only get CLI11's "a subcommand is required".
const char* unknownCommand(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') continue;
        // Only the first such word is judged: in "convert a.obj b.obj" the file names are never
        // looked at.
        return isCommand(argv[i]) ? nullptr : argv[i];
    }
    // With options alone, as in "kivtool --version", the decision is left to the parse.
    return nullptr;
}

int usageError(const CLI::App& app, const std::string& reason) {
    // get_subcommands gives the commands parsed so far, so an error inside convert shows convert's
    // usage and suggests "kivtool convert --help". Before the parse there are none, and the usage
    // is the tool's own.
    const CLI::App* shown = &app;
    while (!shown->get_subcommands().empty()) shown = shown->get_subcommands().front();
    std::string name = shown == &app ? app.get_name() : app.get_name() + " " + shown->get_name();
    CLI::Formatter formatter;
    std::fprintf(stderr, "kivtool: %s\n%sRun \"%s --help\" for more.\n", reason.c_str(),
                 formatter.make_usage(shown, name).c_str(), name.c_str());
    return STATUS_USAGE;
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

    for (const Command& command : commands) command.addOptions(app.add_subcommand(command.name, command.summary));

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
    // require_subcommand(1): a line that parsed names exactly one command.
    for (const Command& command : commands) {
        if (app.get_subcommand(command.name)->parsed()) return command.run();
    }
    return STATUS_USAGE;
}
