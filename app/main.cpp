// resolute: the game's executable. Parses the command line, then plays (see app/game.h).
#include <cstdio>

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
    app::Game game(*options);
    if (!game.start(error)) {
        std::fprintf(stderr, "resolute: %s\n", error.c_str());
        return 2;
    }
    return game.run();
}
