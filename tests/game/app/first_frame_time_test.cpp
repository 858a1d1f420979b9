// --first-frame-time: the real game, in a window (SDL's dummy video), prints once the moment
// its first frame was shown, on the clock a start-up benchmark reads before it starts the game.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_game.h"
#include "support/test_runtime.h"

namespace {

namespace fs = std::filesystem;

// Starts the game once per case and looks for the first-frame line in what it printed. The test
// reads the clock before the launch and after the exit, and the printed time must lie between the
// two. The number of lines is checked as well, so a missing line and a repeated one both fail.
const fs::path kFlowContent = fs::path(RESOLUTE_FIXTURES) / "flows";
constexpr const char* kShownLine = "first frame shown at ";

// On Linux the steady clock counts from a point that all processes share, so a time printed by the
// game can be compared with one read here.
double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TEST(FirstFrameTime, PrintedOnceBetweenTheStartAndTheExitWhenAsked) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int lines;  // how many times the line is printed
    };
    const Case cases[] = {
        {"one frame in a window", {"--frames", "1", "--first-frame-time"}, 1},
        {"later frames print nothing more", {"--frames", "5", "--first-frame-time"}, 1},
        {"headless, the first frame drawn",
         {"--headless", "--frames", "2", "--first-frame-time"},
         1},
        {"no frame, no line", {"--frames", "0", "--first-frame-time"}, 0},
        {"not asked", {"--frames", "1"}, 0},
    };
    for (const Case& c : cases) {
        testing_support::TempDir temp;
        std::vector<std::string> args = {"--content", kFlowContent.string(), "--save-dir",
                                         (temp.path() / "save").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        testing_support::GameLaunch launch;
        // Two separate files, so that the last check can tell which stream the line went to.
        launch.output = temp.path() / "stdout";
        launch.errors = temp.path() / "stderr";
        const double before = monotonicSeconds();
        const testing_support::GameRun run = testing_support::runGame(args, launch);
        const double after = monotonicSeconds();
        ASSERT_EQ(run.status, 0) << c.what << "\n" << run.errors;

        int lines = 0;
        for (auto at = run.log.find(kShownLine); at != std::string::npos;
             at = run.log.find(kShownLine, at + 1)) {
            ++lines;
            double shown = 0;
            char unit[8] = {};
            // Reads on right after the fixed text: "12.5 s" gives 12.5 and "s", two conversions.
            // %7s leaves room for the terminating zero in unit.
            ASSERT_EQ(std::sscanf(run.log.c_str() + at + std::string(kShownLine).size(), "%lf %7s",
                                  &shown, unit),
                      2)
                << c.what << ": " << run.log;
            EXPECT_STREQ(unit, "s") << c.what;
            EXPECT_GT(shown, before) << c.what;
            EXPECT_LT(shown, after) << c.what;
        }
        // For the cases that expect 0 the loop body never runs, which leaves this as the check
        // that counts.
        EXPECT_EQ(lines, c.lines) << c.what << ": " << run.log;
        EXPECT_EQ(run.errors.find(kShownLine), std::string::npos) << c.what << ": on stdout only";
    }
}

}  // namespace
