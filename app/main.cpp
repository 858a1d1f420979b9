// resolute: the game's executable. Parses the command line, then plays (see app/game.h).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "Player/Data/PlayerData.h"
#include "app/content_root.h"
#include "app/demo.h"
#include "app/game.h"
#include "app/level_check.h"
#include "app/options.h"
#include "app/solution_check.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace {
// One message, each of its lines marked as the game's.
void printError(const std::string& message) {
    // Prints "a\nb" as two prefixed lines: the first pass ends at index 1, the second starts at 2
    // and ends at the size, 3. Because the loop runs while begin equals the size, an empty message
    // still prints one line.
    std::size_t begin = 0;
    while (begin <= message.size()) {
        const std::size_t end = std::min(message.find('\n', begin), message.size());
        std::fprintf(stderr, "resolute: %.*s\n", static_cast<int>(end - begin),
                     message.data() + begin);
        begin = end + 1;
    }
}
}  // namespace

// The modes are tried in a fixed order and the first that applies ends the program, so --help wins
// over everything after it. Only when none applies is the game played.
int main(int argc, char** argv) {
    std::string error;
    auto options = app::parseOptions(argc, argv, error);
    if (!options) {
        printError(error);
        return 2;
    }
    if (options->help) {
        std::fputs(app::helpText().c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::fputs(app::versionText().c_str(), stdout);
        return 0;
    }
    if (!options->newAsset.empty()) {
        if (options->newAsset[0] != "PlayerData") {
            std::fprintf(stderr, "resolute: --new-asset knows the type PlayerData, not \"%s\"\n",
                         options->newAsset[0].c_str());
            return 2;
        }
        // An empty root means it could not be resolved; the asset is then not attempted, and error
        // holds the text to print.
        const std::string content = app::resolveContentRoot(options->content, error);
        if (content.empty() || !createPlayerDataAsset(options->newAsset[1], content, error)) {
            printError(error);
            return 2;
        }
        std::printf("created data/player/%s.json with the default tuning\n",
                    options->newAsset[1].c_str());
        return 0;
    }
    if (options->demo) return app::runDemo(*options, std::cout, std::cerr);
    if (!options->checkSolution.empty()) {
        engine::log::setStderrEnabled(false);
        return app::runSolutionCheck(*options, std::cout) == 0 ? 0 : 1;
    }
    if (options->check) {
        // A save folder of its own: checking must not touch the player's progress.
        app::Options o = *options;
        o.headless = true;
        // The process id in the folder name keeps two checks running at once apart.
        if (o.saveDir.empty())
            o.saveDir = (std::filesystem::temp_directory_path() /
                         ("resolute-check-" + std::to_string(::getpid())))
                            .string();
        app::Game game(o);
        // No first scene is loaded, because runLevelCheck loads each scene of the build list
        // itself.
        if (!game.start(error, false)) {
            printError(error);
            return 2;
        }
        const int problems = app::runLevelCheck(game.runtime(), std::cout);
        // Tests the player's own options, not the copy: a folder given with --save-dir is kept,
        // and only the temporary one is deleted.
        if (options->saveDir.empty()) std::filesystem::remove_all(o.saveDir);
        // The count is not returned itself, since an exit status keeps only eight bits and 256
        // problems would read as success.
        return problems == 0 ? 0 : 1;
    }
    app::Game game(*options);
    if (!game.start(error)) {
        printError(error);
        return 2;
    }
    return game.run();
}
