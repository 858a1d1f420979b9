// The items fixture level (tests/fixtures/items: every level element on a Tiled map, the
// shipped player and element prefabs) played by the built game, headless, with a replay: the
// player takes the silver key, opens the silver lock, waits at the closed gate, switches to 4x
// so the circuit conducts and walks through the gate, warps past a wall, switches back to 16x,
// takes the collectible and dies on a big spike; the level restarts.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "support/run_game.h"
#include "support/test_runtime.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(RESOLUTE_FIXTURES) / "items";
// The replay ends at frame 196; the hit comes near frame 235 and the restart about 0.6 s later.
constexpr int kFrames = 330;

/// One trace event of the story, as short text ("warp WarpA>WarpB").
std::string story(const nlohmann::json& e) {
    const std::string ev = e["ev"];
    if (ev == "scene") return "scene " + e["name"].get<std::string>();
    if (ev == "key") return "key " + e["colour"].get<std::string>();
    if (ev == "unlock") return "unlock " + e["name"].get<std::string>();
    if (ev == "ratio")
        return "ratio " + std::to_string(e["prev"].get<int>()) + ">" +
               std::to_string(e["cur"].get<int>());
    if (ev == "circuit") return std::string("circuit ") + (e["connected"] ? "on" : "off");
    if (ev == "warp")
        return "warp " + e["from"].get<std::string>() + ">" + e["to"].get<std::string>();
    if (ev == "collect") return "collect " + e["number"].get<std::string>();
    if (ev == "hit") return "hit";
    return "";
}

TEST(ItemsFlow, KeyLockCircuitGateWarpCollectibleAndADeathOnASpike) {
    testing_support::TempDir dir;
    const fs::path save = dir.path() / "save";
    {
        // A player who has unlocked 8x and 4x in earlier levels.
        engine::PreferenceStore prefs(save);
        for (const char* key : {"16x", "8x", "4x"}) prefs.setInt(key, 1);
        prefs.save();
    }
    const fs::path trace = dir.path() / "trace.jsonl";
    const auto run = testing_support::runGame(
        {"--headless", "--content", kFixture.string(), "--scene", "ItemsLevel", "--frames",
         std::to_string(kFrames), "--save-dir", save.string(), "--replay",
         (kFixture / "replays/items.replay").string(), "--trace", trace.string(), "--trace-frames",
         // a small frame keeps the drawing cheap
         "--width", "480", "--height", "270"},
        dir.path() / "output.txt");
    const std::string& log = run.log;
    ASSERT_EQ(run.status, 0) << log;

    std::vector<std::string> events;
    std::vector<std::string> problems;
    std::map<int, float> playerX;  // by frame
    int fourAt = -1;
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        const auto e = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(e.is_discarded()) << line;
        if (e["ev"] == "frame" && e.contains("x")) playerX[e["f"].get<int>()] = e["x"].get<float>();
        if (e["ev"] == "log" && e["level"] != "info") problems.push_back(e["msg"]);
        if (e["ev"] == "ratio" && e["cur"] == 4) fourAt = e["f"].get<int>();
        if (const std::string s = story(e); !s.empty()) events.push_back(s);
    }
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(events, (std::vector<std::string>{
                          "scene ItemsLevel", "ratio 16>16", "key silver", "unlock SilverLock",
                          "ratio 16>8", "ratio 8>4", "circuit on", "warp WarpA>WarpB", "ratio 4>8",
                          "circuit off", "ratio 8>16", "collect 1", "hit",
                          // the direction held through the death walks
                          // the player to the key again
                          "scene ItemsLevel", "ratio 16>16", "key silver", "unlock SilverLock"}));

    // The gate (x 26) held the player until the switch to 4x, then let it through.
    ASSERT_GT(fourAt, 0);
    EXPECT_LT(playerX[fourAt - 1], 25.5f) << "stopped by the closed gate";
    bool through = false;
    for (int f = fourAt; f < fourAt + 60; ++f) through |= playerX[f] > 27;
    EXPECT_TRUE(through);

    // The collectible is remembered for good.
    engine::PreferenceStore prefs(save);
    EXPECT_EQ(prefs.getInt("LC1", 0), 1);
}

}  // namespace
