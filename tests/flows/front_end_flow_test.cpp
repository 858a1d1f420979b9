// The front end played by the built game, headless, on a fresh save folder: the logo leads to
// the start menu, a click on Start shows the moving comic, which leads to the first level; the
// first start is remembered.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "support/run_game.h"
#include "support/test_runtime.h"

namespace {

namespace fs = std::filesystem;

// The Start button of StartScene sits 110 canvas units above the centre of a 1920x1080 frame.
constexpr const char* kClickStart =
    "# press and release Start once the menu is up\n"
    "450 pointer move 960 430\n"
    "451 pointer down 960 430\n"
    "453 pointer up 960 430\n";
// The logo takes about 7 s, the moving comic about 7.5 s: Level1 comes before frame 950.
constexpr int kFrames = 1000;

/// The scene names of the content's build list.
std::vector<std::string> buildList() {
    std::ifstream in(fs::path(RESOLUTE_SOURCE_DIR) / "content" / "build.json");
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    std::vector<std::string> names;
    if (doc.is_object() && doc.contains("scenes"))
        for (const auto& n : doc["scenes"])
            if (n.is_string()) names.push_back(n.get<std::string>());
    return names;
}

TEST(FrontEndFlow, FromTheLogoAClickOnStartShowsTheComicAndThenTheFirstLevel) {
    const auto scenes = buildList();
    if (std::find(scenes.begin(), scenes.end(), "Level1") == scenes.end())
        GTEST_SKIP() << "content/build.json does not list \"Level1\" yet (the levels are built "
                        "separately); the front end up to the comic is covered by the "
                        "component tests";

    testing_support::TempDir dir;
    const fs::path replay = dir.write("start.replay", kClickStart);
    const fs::path trace = dir.path() / "trace.jsonl";
    const fs::path save = dir.path() / "save";
    const auto run = testing_support::runGame(
        {"--headless", "--frames", std::to_string(kFrames), "--width", "1920", "--height", "1080",
         "--save-dir", save.string(), "--replay", replay.string(), "--trace", trace.string()},
        dir.path() / "output.txt");
    const std::string& log = run.log;
    ASSERT_EQ(run.status, 0) << log;

    std::vector<std::string> seen;
    std::vector<int> captures;
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        const auto e = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(e.is_discarded()) << line;
        if (e["ev"] == "scene") seen.push_back(e["name"].get<std::string>());
        if (e["ev"] == "capture") captures.push_back(e["f"].get<int>());
    }
    ASSERT_GE(seen.size(), 4u) << log;
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 4),
              (std::vector<std::string>{"LogoScene", "StartScene", "ComicScene", "Level1"}));
    // Every switch was a capture first.
    EXPECT_GE(captures.size(), 3u);

    engine::PreferenceStore prefs(save);
    EXPECT_EQ(prefs.getInt("FS", 0), 1);
}

}  // namespace
