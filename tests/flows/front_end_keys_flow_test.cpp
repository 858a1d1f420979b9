// The shipped front-end replays, one with the keyboard alone and one with a controller alone
// (no pointer line in either), played by the built game from a fresh save: a new game from the
// start menu, the comic skipped, back to the start menu, a level from the level chooser, the
// master volume turned down in the pause menu's options, and the game quit from the pause menu.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "flows/flow_run.h"
#include "support/test_runtime.h"

namespace {

namespace fs = std::filesystem;

const fs::path kReplays = fs::path(RESOLUTE_SOURCE_DIR) / "content" / "replays";
constexpr int kFrames = 2000;  // the replays quit long before

TEST(FrontEndReplays, KeyboardAloneAndControllerAlonePlayTheFrontEndAndQuit) {
    for (const char* name : {"front_end_keyboard.replay", "front_end_controller.replay"}) {
        SCOPED_TRACE(name);
        const fs::path replay = kReplays / name;
        std::ifstream in(replay);
        ASSERT_TRUE(in) << replay;
        for (std::string line; std::getline(in, line);)
            EXPECT_EQ(line.find(" pointer "), std::string::npos) << line;

        testing_support::TempDir dir;
        const fs::path save = dir.path() / "save";
        const fs::path trace = dir.path() / "trace.jsonl";
        const auto run = flow_run::runGame(
            {"--headless", "--replay", replay.string(), "--save-dir", save.string(), "--trace",
             trace.string(), "--trace-frames", "--frames", std::to_string(kFrames), "--width",
             "320", "--height", "180"},
            dir.path() / "out.txt");
        ASSERT_EQ(run.status, 0) << run.log;
        const auto events = flow_run::readTrace(trace);

        std::vector<std::string> scenes;
        int pauses = 0, last = 0;
        for (const auto& e : events) {
            if (e["ev"] == "scene") scenes.push_back(e["name"]);
            if (e["ev"] == "pause" && e["value"] == true) ++pauses;
            last = std::max(last, e["f"].get<int>());
        }
        EXPECT_EQ(scenes,
                  (std::vector<std::string>{"LogoScene", "StartScene", "ComicScene", "Level1",
                                            "StartScene", "ChooseLevelScene", "Level1"}));
        EXPECT_EQ(pauses, 2);
        EXPECT_LT(last, kFrames - 1) << "the game did not quit from the pause menu";
        for (const std::string& problem : flow_run::problems(events))
            EXPECT_EQ(problem.rfind("error", 0), std::string::npos) << problem;

        // The option changed is kept for the next run.
        std::ifstream settings(save / "settings.json");
        ASSERT_TRUE(settings) << "no settings were written";
        const auto doc = nlohmann::json::parse(settings, nullptr, false);
        ASSERT_TRUE(doc.is_object());
        EXPECT_LT(doc["options"].value("masterVolume", 1.0), 0.75);
    }
}

}  // namespace
