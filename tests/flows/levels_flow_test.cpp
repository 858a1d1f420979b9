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
// Frames of the longest scene wipe (1920 canvas units at 20 a step, a step every 0.02 s).
constexpr int kLongestWipe = 240;
// The physics step is 0.02 s and a frame 1/60 s, so steps fall on the same frames every six
// frames: a level played inside the whole game starts its solution on such a frame, as it does
// when it is the first scene.
constexpr int kStepCycle = 6;

/// The scenes of the build list, in order.
std::vector<std::string> buildList() {
    std::ifstream in(kContent / "build.json");
    const json doc = json::parse(in, nullptr, false);
    std::vector<std::string> out;
    if (doc.is_object() && doc.contains("scenes"))
        for (const auto& n : doc["scenes"])
            if (n.is_string()) out.push_back(n.get<std::string>());
    return out;
}

bool inBuildList(const std::string& scene) {
    const std::vector<std::string> list = buildList();
    return std::find(list.begin(), list.end(), scene) != list.end();
}

/// The levels of the build list, in order ("Level1", "Level2", …; the ending is not one).
std::vector<int> shippedLevels() {
    std::vector<int> out;
    const std::regex level("Level(\\d+)");
    std::smatch m;
    for (const std::string& name : buildList())
        if (std::regex_match(name, m, level) &&
            fs::exists(kContent / "levels" / ("level" + m[1].str() + ".tmj")))
            out.push_back(std::stoi(m[1].str()));
    return out;
}

/// The message of a level exit towards a scene this build does not have.
std::string missingSceneError(const std::string& scene) {
    return "cannot load scene \"" + scene + "\": it is not in the build list";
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

/// A save in which the ratios that the levels before this one unlock are open, but for those
/// the level's own pickups open: a level with a pickup is met by a player without that ratio.
void saveBefore(int level, const fs::path& folder) {
    engine::PreferenceStore prefs(folder);
    const std::vector<int> own = pickupsOf(level);
    for (int earlier : shippedLevels())
        if (earlier < level)
            for (int r : pickupsOf(earlier))
                if (std::find(own.begin(), own.end(), r) == own.end())
                    prefs.setInt(std::to_string(r) + "x", 1);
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

// The frames of the hits before frame `until` (every hit when it is negative).
std::string hits(const std::vector<json>& events, int until = -1) {
    std::string out;
    for (const json& e : events)
        if (e["ev"] == "hit" && (until < 0 || e["f"].get<int>() < until))
            out += " " + std::to_string(e["f"].get<int>());
    return out;
}

// The frame from which the player of a scene started at `sceneStart` can act: it is held still
// until the scene wipe has uncovered it (the trace's "reveal").
int actsFrom(const std::vector<json>& events, int sceneStart) {
    for (const json& e : events)
        if (e["ev"] == "reveal" && e["f"].get<int>() >= sceneStart) return e["f"].get<int>();
    return sceneStart;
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
    // A level whose successor belongs to a world this build does not hold yet (the worlds are
    // made side by side) reaches its exit, which writes the progress, and goes no further.
    const bool nextShipped = inBuildList(next);
    const int reached = nextShipped ? sceneFrame(p.events, next) : -1;
    if (nextShipped) {
        EXPECT_GT(reached, 0) << replay << " never reaches " << next;
    }
    // A direction still held at the exit walks on in the next level, which is not this
    // level's business.
    EXPECT_EQ(hits(p.events, reached), "") << replay << ": Pix was hit at frames";
    engine::PreferenceStore prefs(save);
    EXPECT_EQ(prefs.getInt("L" + std::to_string(s.level + 1), 0), 1);
    const bool collected = std::any_of(p.events.begin(), p.events.end(),
                                       [](const json& e) { return e["ev"] == "collect"; });
    if (s.collect) {
        EXPECT_TRUE(collected) << replay << " does not take the collectible";
        EXPECT_EQ(prefs.getInt("LC" + std::to_string(s.level), 0), 1);
    }
    // Nothing the level does is an error.
    for (const std::string& problem : flow_run::problems(p.events)) {
        if (nextShipped || problem.find(missingSceneError(next)) == std::string::npos) {
            EXPECT_EQ(problem.rfind("error", 0), std::string::npos) << problem;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelSolution, testing::ValuesIn(solutions()), solutionName);

// The demo plays the chain on one fresh save, each level with its recorded solution, and each
// of those runs reaches the next scene without a hit, also where the solution's last input
// comes long before its exit (Level1's runs on to the door). Played over the first two levels
// of a copy of the content, so the test stays short.
TEST(Demo, EachLevelOfTheChainReachesTheNextSceneWithoutAHit) {
    testing_support::TempDir dir;
    const fs::path content = dir.path() / "content";
    fs::copy(kContent, content, fs::copy_options::recursive);
    std::ofstream(content / "build.json") << R"({ "format": 1, "scenes": ["Level1", "Level2"] })";
    const fs::path pictures = dir.path() / "demo";
    std::vector<std::string> args = {"--headless",      "--demo",    "--demo-dir",
                                     pictures.string(), "--content", content.string()};
    args.insert(args.end(), kSmallFrame.begin(), kSmallFrame.end());
    const flow_run::Run run = flow_run::runGame(args, dir.path() / "demo.out");
    ASSERT_EQ(run.status, 0) << run.log;
    const std::vector<json> events = flow_run::readTrace(pictures / "Level1.trace.jsonl");
    ASSERT_FALSE(events.empty()) << "the demo did not play Level1\n" << run.log;
    EXPECT_EQ(hits(events), "") << "Pix was hit at frames";
    EXPECT_GT(sceneFrame(events, "Level2"), 0) << "the demo's run of Level1 stops before its exit";
}

// The Start button of the start menu sits 110 canvas units above the centre of the screen;
// the canvas fits the 1080-unit height to the 180-pixel frame.
const char* kStartClick =
    "# the start menu: press and release Start once it is up\n"
    "450 pointer move 160 72\n"
    "451 pointer down 160 72\n"
    "453 pointer up 160 72\n";

/// The frame at which a level's own solution, played alone from the save a playthrough has
/// there, switches to the next scene (-1 if it does not): inside the whole game the level
/// starts its solution that many frames before its successor comes.
/// Where a level's solution played alone leads: the frame the next level starts and how many
/// frames after that its player shows (it is held while the wipe covers it).
struct Alone {
    int switchFrame = -1;
    int revealDelay = 0;
};

Alone switchFrameAlone(int level, const testing_support::TempDir& dir) {
    const fs::path replay = kContent / "replays" / ("level" + std::to_string(level) + ".replay");
    const fs::path save = dir.path() / ("alone" + std::to_string(level));
    saveBefore(level, save);
    // Long enough for the next level's player to show: a solution whose last line comes long
    // before its exit would otherwise end the run while the wipe still covers it.
    int lastLine = 0;
    for (const auto& [f, action] : replayLines(replay)) lastLine = std::max(lastLine, f);
    std::vector<std::string> args = {"--headless",
                                     "--scene",
                                     "Level" + std::to_string(level),
                                     "--replay",
                                     replay.string(),
                                     "--save-dir",
                                     save.string(),
                                     "--trace",
                                     (dir.path() / "alone.jsonl").string(),
                                     "--frames",
                                     std::to_string(lastLine + kTail + kLongestWipe)};
    args.insert(args.end(), kSmallFrame.begin(), kSmallFrame.end());
    const Played p = play(args, dir, "alone");
    Alone out;
    out.switchFrame = sceneFrame(p.events, "Level" + std::to_string(level + 1), 1);
    if (out.switchFrame > 0)
        out.revealDelay = actsFrom(p.events, out.switchFrame) - out.switchFrame;
    return out;
}

/// The shipped levels in runs of consecutive numbers: one run in a build that holds every
/// world, more where a world is being made elsewhere and its levels are not here yet.
std::vector<std::vector<int>> chains(const std::vector<int>& levels) {
    std::vector<std::vector<int>> out;
    for (int n : levels) {
        if (out.empty() || out.back().back() + 1 != n) out.emplace_back();
        out.back().push_back(n);
    }
    return out;
}

TEST(GameFlow, FromAFreshSaveTheWholeGamePlaysThroughToTheEnding) {
    const std::vector<int> levels = shippedLevels();
    ASSERT_FALSE(levels.empty());
    testing_support::TempDir dir;
    const fs::path replay = dir.path() / "game.replay";
    const fs::path trace = dir.path() / "game.jsonl";
    const std::string ending = "Level" + std::to_string(levels.back() + 1);
    ASSERT_TRUE(inBuildList(ending))
        << "the last level's exit leads to " << ending << ", which must be the ending";
    // Where the levels break off (a world not in this build), the next run starts at the
    // following level from the save a playthrough has there; the first run starts from a fresh
    // save at the logo.
    bool first = true;
    for (const std::vector<int>& chain : chains(levels)) {
        SCOPED_TRACE("the levels from Level" + std::to_string(chain.front()));
        const fs::path save = dir.path() / ("save" + std::to_string(chain.front()));
        std::vector<std::string> startArgs;
        std::string lines;
        if (first) {
            lines = kStartClick;
        } else {
            saveBefore(chain.front(), save);
            startArgs = {"--scene", "Level" + std::to_string(chain.front())};
        }
        const fs::path freshCopy = dir.path() / "fresh";
        if (fs::exists(save)) fs::copy(save, freshCopy, fs::copy_options::recursive);
        auto run = [&](int frames) {
            std::ofstream(replay) << lines;
            fs::remove_all(save);
            if (fs::exists(freshCopy)) fs::copy(freshCopy, save, fs::copy_options::recursive);
            std::vector<std::string> args = {"--headless",   "--replay",    replay.string(),
                                             "--save-dir",   save.string(), "--trace",
                                             trace.string(), "--frames",    std::to_string(frames)};
            args.insert(args.end(), startArgs.begin(), startArgs.end());
            args.insert(args.end(), kSmallFrame.begin(), kSmallFrame.end());
            return play(args, dir, "game");
        };
        Played p = run(first ? 1200 : 1);
        ASSERT_EQ(p.run.status, 0) << p.run.log;
        int start = first ? sceneFrame(p.events, "Level" + std::to_string(chain.front())) : 0;
        ASSERT_GE(start, 0) << "the front end does not lead to the first level";
        if (first) {
            EXPECT_GT(sceneFrame(p.events, "ComicScene"), 0);
        }

        // Each level's own solution, played from the frame its scene starts. Its successor is
        // expected as many frames later as when the level is played alone; one run of the whole
        // chain then shows each switch where it is expected.
        std::vector<int> begins, expected;
        int last = 0;
        // The first level of the whole game comes after the comic: its player shows when the
        // first run says; later ones as long after their switch as when played alone.
        int shown = first ? actsFrom(p.events, start) : start;
        for (int n : chain) {
            const int begin = (shown + kStepCycle - 1) / kStepCycle * kStepCycle;
            // Whatever the last level held is let go as the new one comes.
            lines += std::to_string(start) + " move 0 0\n" + std::to_string(start) + " jump up\n";
            for (const auto& [f, action] :
                 replayLines(kContent / "replays" / ("level" + std::to_string(n) + ".replay"))) {
                lines += std::to_string(begin + f) + " " + action + "\n";
                last = begin + f;
            }
            if (n == chain.back() && n != levels.back()) break;  // its successor is not here
            const Alone alone = switchFrameAlone(n, dir);
            ASSERT_GT(alone.switchFrame, 0)
                << "Level" << n << "'s solution does not reach Level" << n + 1;
            begins.push_back(begin);
            expected.push_back(begin + alone.switchFrame);
            start = begin + alone.switchFrame;
            shown = start + alone.revealDelay;
        }
        p = run(last + kTail);
        ASSERT_EQ(p.run.status, 0) << p.run.log;
        EXPECT_EQ(hits(p.events), "");
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const int n = chain[i];
            const std::string next = "Level" + std::to_string(n + 1);
            const int reached = sceneFrame(p.events, next, begins[i]);
            ASSERT_EQ(reached, expected[i])
                << "inside the whole game, the solution of Level" << n << " does not reach " << next
                << " when it does alone (hits at" << hits(p.events) << ")";
            // The exit wrote the progress before the switch.
            bool opened = false, current = false;
            for (const json& e : p.events)
                if (e["ev"] == "pref" && e["f"].get<int>() >= begins[i] &&
                    e["f"].get<int>() <= reached) {
                    opened |= e["key"] == "L" + std::to_string(n + 1) && e["value"] == 1;
                    current |= e["key"] == "CurrentLevel" && e["value"] == n + 1;
                }
            EXPECT_TRUE(opened) << "Level" << n << "'s exit did not open " << next;
            EXPECT_TRUE(current) << "Level" << n << "'s exit did not record CurrentLevel " << n + 1;
        }
        // The save remembers the road: the first start, every level opened, the last one
        // reached, and the ratios unlocked on the way.
        engine::PreferenceStore prefs(save);
        if (first) {
            EXPECT_EQ(prefs.getInt("FS", 0), 1);
        }
        for (int n : chain) EXPECT_EQ(prefs.getInt("L" + std::to_string(n + 1), 0), 1) << n + 1;
        EXPECT_EQ(prefs.getInt("CurrentLevel", 0), chain.back() + 1);
        for (int n : chain)
            for (int r : pickupsOf(n))
                EXPECT_EQ(prefs.getInt(std::to_string(r) + "x", 0), 1) << r << "x";
        first = false;
    }
}

}  // namespace
