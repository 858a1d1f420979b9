// The shipped levels played by the built game, headless, with their recorded solutions: each
// solution reaches the next scene without a hit, each collectible replay takes the level's
// collectible for good, and the whole game plays through from a fresh save, from the logo over
// the start menu and the comic to the ending, writing the progress of every exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "flow_run.h"
#include "support/test_runtime.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kContent = fs::path(RESOLUTE_SOURCE_DIR) / "content";
// A small frame plays the same game much faster than a full one (nothing it draws feeds back
// into play); the menu click below is placed for it.
const std::vector<std::string> kSmallFrame = {"--width", "320", "--height", "180"};
// A headless run ends this long after its replay's last line, ample for the exit and its wipe.
constexpr int kTail = 600;
// The physics step is 0.02 s and a frame 1/60 s, so steps fall on the same frames every six
// frames: a level played inside the whole game starts its solution on such a frame, as it does
// when it is the first scene.
constexpr int kStepCycle = 6;

/// The levels of the build list, in order ("Level1", "Level2", …; the ending is not one).
std::vector<int> shippedLevels() {
    std::ifstream in(kContent / "build.json");
    const json doc = json::parse(in, nullptr, false);
    std::vector<int> out;
    const std::regex level("Level(\\d+)");
    std::smatch m;
    if (doc.is_object() && doc.contains("scenes"))
        for (const auto& n : doc["scenes"]) {
            const std::string name = n.is_string() ? n.get<std::string>() : "";
            if (std::regex_match(name, m, level) &&
                fs::exists(kContent / "levels" / ("level" + m[1].str() + ".tmj")))
                out.push_back(std::stoi(m[1].str()));
        }
    return out;
}

/// The ratios the ratio pickups of a level's map unlock.
std::vector<int> pickupsOf(int level) {
    std::ifstream in(kContent / "levels" / ("level" + std::to_string(level) + ".tmj"));
    const json map = json::parse(in, nullptr, false);
    std::vector<int> out;
    std::function<void(const json&)> walk = [&](const json& layers) {
        for (const json& l : layers) {
            if (l.contains("layers")) walk(l["layers"]);
            for (const json& o : l.value("objects", json::array()))
                if (o.value("type", "") == "ResolutionRatio")
                    for (const json& p : o.value("properties", json::array()))
                        if (p.value("name", "") == "resolutionRationumber")
                            out.push_back(std::stoi(p["value"].get<std::string>()));
        }
    };
    if (map.is_object()) walk(map["layers"]);
    return out;
}

/// A save in which the ratios that the levels before this one unlock are open.
void saveBefore(int level, const fs::path& folder) {
    engine::PreferenceStore prefs(folder);
    for (int earlier : shippedLevels())
        if (earlier < level)
            for (int r : pickupsOf(earlier)) prefs.setInt(std::to_string(r) + "x", 1);
    prefs.save();
}

/// The lines of a replay file (comments dropped), each as (frame, the rest).
std::vector<std::pair<int, std::string>> replayLines(const fs::path& file) {
    std::vector<std::pair<int, std::string>> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        int frame = 0;
        std::string rest;
        s >> frame;
        std::getline(s, rest);
        out.emplace_back(frame, rest.substr(rest.find_first_not_of(' ')));
    }
    return out;
}

struct Played {
    flow_run::Run run;
    std::vector<json> events;
};

Played play(const std::vector<std::string>& args, const testing_support::TempDir& dir,
            const std::string& tag) {
    Played p;
    p.run = flow_run::runGame(args, dir.path() / (tag + ".out"));
    p.events = flow_run::readTrace(dir.path() / (tag + ".jsonl"));
    return p;
}

/// The frame at which the named scene became active after `from`, or -1.
int sceneFrame(const std::vector<json>& events, const std::string& name, int from = 0) {
    for (const json& e : events)
        if (e["ev"] == "scene" && e["name"] == name && e["f"].get<int>() >= from)
            return e["f"].get<int>();
    return -1;
}

std::string hits(const std::vector<json>& events) {
    std::string out;
    for (const json& e : events)
        if (e["ev"] == "hit") out += " " + std::to_string(e["f"].get<int>());
    return out;
}

struct Solution {
    int level;
    bool collect;
};

void PrintTo(const Solution& s, std::ostream* os) {
    *os << "Level" << s.level << (s.collect ? ", collectible replay" : ", solution replay");
}

std::string solutionName(const testing::TestParamInfo<Solution>& info) {
    return "Level" + std::to_string(info.param.level) +
           (info.param.collect ? "Collectible" : "Exit");
}

std::vector<Solution> solutions() {
    std::vector<Solution> out;
    for (int n : shippedLevels()) {
        out.push_back({n, false});
        out.push_back({n, true});
    }
    return out;
}

class LevelSolution : public testing::TestWithParam<Solution> {};

TEST_P(LevelSolution, ReachesTheNextSceneWithoutAHit) {
    const Solution s = GetParam();
    const std::string scene = "Level" + std::to_string(s.level);
    const fs::path replay =
        kContent / "replays" /
        ("level" + std::to_string(s.level) + (s.collect ? "_collect" : "") + ".replay");
    ASSERT_TRUE(fs::exists(replay))
        << replay << ": every level has a solution and a collectible replay";
    testing_support::TempDir dir;
    const fs::path save = dir.path() / "save";
    saveBefore(s.level, save);
    std::vector<std::string> args = {
        "--headless",  "--scene",       scene,
        "--replay",    replay.string(), "--save-dir",
        save.string(), "--trace",       (dir.path() / "run.jsonl").string()};
    args.insert(args.end(), kSmallFrame.begin(), kSmallFrame.end());
    const Played p = play(args, dir, "run");
    ASSERT_EQ(p.run.status, 0) << p.run.log;

    const std::string next = "Level" + std::to_string(s.level + 1);
    EXPECT_GT(sceneFrame(p.events, next), 0) << replay << " never reaches " << next;
    EXPECT_EQ(hits(p.events), "") << replay << ": Pix was hit at frames";
    engine::PreferenceStore prefs(save);
    EXPECT_EQ(prefs.getInt("L" + std::to_string(s.level + 1), 0), 1);
    const bool collected = std::any_of(p.events.begin(), p.events.end(),
                                       [](const json& e) { return e["ev"] == "collect"; });
    if (s.collect) {
        EXPECT_TRUE(collected) << replay << " does not take the collectible";
        EXPECT_EQ(prefs.getInt("LC" + std::to_string(s.level), 0), 1);
    }
    // Nothing the level does is an error.
    for (const std::string& problem : flow_run::problems(p.events))
        EXPECT_EQ(problem.rfind("error", 0), std::string::npos) << problem;
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelSolution, testing::ValuesIn(solutions()), solutionName);

// The demo plays the recorded solutions of the levels it lists on one fresh save: each of its
// runs reaches the next scene without a hit.
TEST(Demo, EachRunReachesTheNextSceneWithoutAHit) {
    std::ifstream in(kContent / "demo.json");
    const json demo = json::parse(in, nullptr, false);
    ASSERT_TRUE(demo.is_object() && demo.contains("runs")) << "content/demo.json";
    testing_support::TempDir dir;
    const fs::path pictures = dir.path() / "demo";
    const flow_run::Run run = flow_run::runGame(
        {"--headless", "--demo", "--demo-dir", pictures.string()}, dir.path() / "demo.out");
    ASSERT_EQ(run.status, 0) << run.log;
    for (const json& r : demo["runs"]) {
        const std::string scene = r.value("scene", "");
        SCOPED_TRACE(scene);
        const std::vector<json> events = flow_run::readTrace(pictures / (scene + ".trace.jsonl"));
        ASSERT_FALSE(events.empty()) << "the demo wrote no trace of " << scene;
        EXPECT_EQ(hits(events), "") << "Pix was hit at frames";
        const bool left = std::any_of(events.begin(), events.end(), [&](const json& e) {
            return e["ev"] == "scene" && e["name"] != scene;
        });
        EXPECT_TRUE(left) << "the demo's run of " << scene << " never reaches the next scene";
    }
}

// The Start button of the start menu sits 110 canvas units above the centre of the screen;
// the canvas fits the 1080-unit height to the 180-pixel frame.
const char* kStartClick =
    "# the start menu: press and release Start once it is up\n"
    "450 pointer move 160 72\n"
    "451 pointer down 160 72\n"
    "453 pointer up 160 72\n";

TEST(GameFlow, FromAFreshSaveTheWholeGamePlaysThroughToTheEnding) {
    const std::vector<int> levels = shippedLevels();
    ASSERT_FALSE(levels.empty());
    testing_support::TempDir dir;
    const fs::path replay = dir.path() / "game.replay";
    const fs::path trace = dir.path() / "game.jsonl";
    std::string lines = kStartClick;
    auto run = [&](const fs::path& save, int frames) {
        std::ofstream(replay) << lines;
        fs::remove_all(save);
        std::vector<std::string> args = {"--headless",   "--replay",    replay.string(),
                                         "--save-dir",   save.string(), "--trace",
                                         trace.string(), "--frames",    std::to_string(frames)};
        args.insert(args.end(), kSmallFrame.begin(), kSmallFrame.end());
        return play(args, dir, "game");
    };
    // The logo, the menu and the comic lead to the first level.
    const fs::path save = dir.path() / "save";
    Played p = run(save, 1200);
    ASSERT_EQ(p.run.status, 0) << p.run.log;
    int start = sceneFrame(p.events, "Level" + std::to_string(levels.front()));
    ASSERT_GT(start, 0) << "the front end does not lead to the first level";
    EXPECT_GT(sceneFrame(p.events, "ComicScene"), 0);

    // Each level's own solution, played from the frame its scene starts; every run plays the
    // game from the logo again, one level further.
    int last = 0;
    for (int n : levels) {
        const int begin = (start + kStepCycle - 1) / kStepCycle * kStepCycle;
        // Whatever the last level held is let go as the new one comes.
        lines += std::to_string(start) + " move 0 0\n" + std::to_string(start) + " jump up\n";
        for (const auto& [f, action] :
             replayLines(kContent / "replays" / ("level" + std::to_string(n) + ".replay"))) {
            lines += std::to_string(begin + f) + " " + action + "\n";
            last = begin + f;
        }
        p = run(save, last + kTail);
        ASSERT_EQ(p.run.status, 0) << p.run.log;
        const std::string next = "Level" + std::to_string(n + 1);
        const int reached = sceneFrame(p.events, next, begin);
        ASSERT_GT(reached, 0) << "inside the whole game, the solution of Level" << n
                              << " does not reach " << next << " (hits at" << hits(p.events) << ")";
        // The exit wrote the progress before the switch.
        bool opened = false, current = false;
        for (const json& e : p.events)
            if (e["ev"] == "pref" && e["f"].get<int>() >= begin && e["f"].get<int>() <= reached) {
                opened |= e["key"] == "L" + std::to_string(n + 1) && e["value"] == 1;
                current |= e["key"] == "CurrentLevel" && e["value"] == n + 1;
            }
        EXPECT_TRUE(opened) << "Level" << n << "'s exit did not open " << next;
        EXPECT_TRUE(current) << "Level" << n << "'s exit did not record CurrentLevel " << n + 1;
        start = reached;
    }
    // The save remembers the whole road: the first start, every level opened, the last one
    // reached, and the ratios unlocked on the way.
    engine::PreferenceStore prefs(save);
    EXPECT_EQ(prefs.getInt("FS", 0), 1);
    for (int n : levels) EXPECT_EQ(prefs.getInt("L" + std::to_string(n + 1), 0), 1) << n + 1;
    EXPECT_EQ(prefs.getInt("CurrentLevel", 0), levels.back() + 1);
    for (int n : levels)
        for (int r : pickupsOf(n))
            EXPECT_EQ(prefs.getInt(std::to_string(r) + "x", 0), 1) << r << "x";
    EXPECT_EQ(hits(p.events), "");
}

}  // namespace
