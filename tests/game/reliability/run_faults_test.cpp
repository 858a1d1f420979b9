// The real game, started with inputs and outputs that fail: every output is checked to its
// close (exit status 3, one message, nothing cut left behind), errors are printed once and on
// stderr, and every scene of the build list starts on its own without an error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/run_game.h"
#include "support/test_runtime.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFlows = fs::path(RESOLUTE_FIXTURES) / "flows";
const fs::path kShipped = fs::path(RESOLUTE_SOURCE_DIR) / "content";

using testing_support::GameRun;

int count(const std::string& text, const std::string& fragment) {
    int n = 0;
    for (auto at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++n;
    return n;
}

class RunFaults : public ::testing::Test {
  protected:
    // Runs the game headless on `content` with a save folder of this test, stdout and stderr
    // kept apart.
    GameRun run(std::vector<std::string> args, const fs::path& content = kFlows) {
        std::vector<std::string> all = {"--headless", "--content", content.string(), "--save-dir",
                                        (dir / "save").string()};
        all.insert(all.end(), args.begin(), args.end());
        testing_support::GameLaunch launch;
        launch.output = dir / "stdout";
        launch.errors = dir / "stderr";
        return testing_support::runGame(all, launch);
    }

    testing_support::TempDir temp;
    fs::path dir = temp.path();
};

// Each output of a run aimed where it cannot be written: a folder that does not exist, a place
// below a plain file, a full disk.
TEST_F(RunFaults, AnOutputThatCannotBeWrittenEndsTheRunWithStatus3AndOneMessage) {
    struct Case {
        const char* what;
        std::vector<std::string> args;  // "@" stands for the test's folder
        const char* fragment;           // in the one error line
    };
    const std::vector<Case> cases = {
        {"screenshot in a missing folder", {"--screenshot", "@/missing/shot.png"}, "shot.png"},
        {"screenshot below a file", {"--screenshot", "@/plain/shot.png"}, "shot.png"},
        {"trace on a full disk", {"--trace", "/dev/full"}, "/dev/full: cannot write"},
        {"recording on a full disk", {"--record", "/dev/full"}, "/dev/full: cannot write"},
    };
    std::ofstream(dir / "plain") << "a file, not a folder";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--scene", "FloorLevel", "--frames", "20"};
        for (std::string a : c.args) {
            if (a.starts_with("@")) a = dir.string() + a.substr(1);
            args.push_back(a);
        }
        const GameRun r = run(args);
        EXPECT_EQ(r.status, 3) << r.errors;
        EXPECT_EQ(count(r.errors, "[error]"), 1) << r.errors;
        EXPECT_NE(r.errors.find(c.fragment), std::string::npos) << r.errors;
    }
    EXPECT_FALSE(fs::exists(dir / "missing"));
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
            << "a cut temporary file is left: " << entry.path();
}

TEST_F(RunFaults, AWrittenOutputEndsTheRunWithStatus0) {
    const GameRun r = run({"--scene", "FloorLevel", "--frames", "5", "--screenshot",
                           (dir / "shot.png").string(), "--trace", (dir / "t.jsonl").string()});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_GT(fs::file_size(dir / "shot.png"), 100u);
    EXPECT_NE(testing_support::readOutput(dir / "t.jsonl").find("\"ev\":\"scene\""),
              std::string::npos);
}

// A refused start prints its reason once, on stderr, with nothing on stdout.
TEST_F(RunFaults, AStartErrorIsPrintedOnceOnStderr) {
    fs::copy(kFlows, dir / "content", fs::copy_options::recursive);
    std::ofstream(dir / "content/scenes/FloorLevel.json")
        << R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Nope"}]}]})";
    std::ofstream(dir / "endless.replay") << "0 jump down\n";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* fragment;
    };
    const std::vector<Case> cases = {
        {"a broken scene", {"--scene", "FloorLevel"}, "unknown component type \"Nope\""},
        {"a scene not in the build list", {"--scene", "Nowhere"}, "\"Nowhere\" is not in the"},
        {"a replay without end",
         {"--scene", "RatioLevel", "--replay", "/dev/zero"},
         "/dev/zero: too large for a replay"},
        {"a replay frame past the last",
         {"--scene", "RatioLevel", "--replay", "@"},
         "is not a whole number from 0 to 16777215"},
        {"a recording over its own replay",
         {"--scene", "RatioLevel", "--replay", "x.replay", "--record", "./x.replay"},
         "--replay and --record name the same file"},
        {"a frame count past the largest", {"--frames", "2000000000"}, "a frame count from 0"},
    };
    std::ofstream(dir / "far.replay") << "2147483600 quit\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        for (auto& a : args)
            if (a == "@") a = (dir / "far.replay").string();
        const GameRun r = run(args, dir / "content");
        EXPECT_EQ(r.status, 2) << r.errors;
        EXPECT_EQ(count(r.errors, c.fragment), 1) << r.errors;
        EXPECT_EQ(r.log, "");
    }
}

// A level whose map reaches a broken or a forbidden file: one error that names the map, the
// tileset and the file, and the game does not start.
TEST_F(RunFaults, AMapsBadFileIsNamedWithItsTileset) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> breakIt;
        const char* fragment;
    };
    const std::vector<Case> cases = {
        {"a tileset image that is no picture",
         [](const fs::path& c) { std::ofstream(c / "levels/tilesets/meadow_8x.png") << "junk"; },
         "tileset \"meadow_8x\" (levels/tilesets/meadow_8x.tsj): image "
         "levels/tilesets/meadow_8x.png: not a readable image"},
        {"a tileset outside the content folder",
         [](const fs::path& c) {
             std::ifstream in(c / "levels/floor.tmj");
             std::string map{std::istreambuf_iterator<char>(in), {}};
             const std::string from = "tilesets/meadow_8x.tsj";
             map.replace(map.find(from), from.size(), "../../../../../../etc/passwd.tsj");
             std::ofstream(c / "levels/floor.tmj") << map;
         },
         "leaves the content folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path content = dir / "content";
        fs::remove_all(content);
        fs::copy(kFlows, content, fs::copy_options::recursive);
        c.breakIt(content);
        const GameRun r = run({"--scene", "FloorLevel", "--frames", "2"}, content);
        EXPECT_EQ(r.status, 2) << r.errors;
        EXPECT_EQ(count(r.errors, c.fragment), 1) << r.errors;
        EXPECT_NE(r.errors.find("levels/floor.tmj"), std::string::npos) << r.errors;
    }
}

// A scene the game usually reaches through earlier ones, started on its own: what it needs of
// them (the screen capturer, the sound manager) is there and nothing is logged as an error.
TEST_F(RunFaults, EveryFrontEndSceneStartsOnItsOwn) {
    for (const char* scene : {"StartScene", "ChooseLevelScene", "ComicScene", "Level31"}) {
        SCOPED_TRACE(scene);
        const fs::path trace = dir / (std::string(scene) + ".jsonl");
        const GameRun r =
            run({"--scene", scene, "--frames", "90", "--trace", trace.string()}, kShipped);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.errors.find("[error]"), std::string::npos) << r.errors;
        EXPECT_EQ(testing_support::readOutput(trace).find("\"level\":\"error\""),
                  std::string::npos);
    }
}

}  // namespace
