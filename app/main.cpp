// resolute: the game's executable. Parses the command line, then plays (see app/game.h).
#include <cstdio>

#include <iostream>

#include "Player/Data/PlayerData.h"
#include "app/demo.h"
#include "app/game.h"
#include "app/options.h"

int main(int argc, char** argv) {
    std::string error;
    auto options = app::parseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "resolute: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(app::helpText().c_str(), stdout);
        return 0;
    }
    if (!options->newAsset.empty()) {
        if (options->newAsset[0] != "PlayerData") {
            std::fprintf(stderr, "resolute: --new-asset knows the type PlayerData, not \"%s\"\n",
                         options->newAsset[0].c_str());
            return 2;
        }
        const std::string content = options->content.empty() ? app::defaultContentRoot() : options->content;
        if (!createPlayerDataAsset(options->newAsset[1], content, error)) {
            std::fprintf(stderr, "resolute: %s\n", error.c_str());
            return 2;
        }
        std::printf("created data/player/%s.json with the default tuning\n", options->newAsset[1].c_str());
        return 0;
    }
    if (options->demo) return app::runDemo(*options, std::cout);
    app::Game game(*options);
    if (!game.start(error)) {
        std::fprintf(stderr, "resolute: %s\n", error.c_str());
        return 2;
    }
    return game.run();
}
