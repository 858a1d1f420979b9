// The demo over the chain of levels: which scenes of a build list it plays, and in what order.
#include "app/demo.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Feeds app::chainRuns made-up build lists and compares the runs it returns with the expected
// ones. Each case goes through the one test body, which checks the order of the scenes first and
// then how each run is driven: by a replay, or by plain watching for a set number of frames. The
// replays set answers whether a replay exists, so the cases need no files on disk.
struct ChainCase {
    const char* what;
    std::vector<std::string> buildList;
    std::set<std::string> replays;
    std::vector<std::string> scenes;  // the runs' scenes, in order; the last one watched
    bool endsWatching;
};

class DemoChain : public testing::TestWithParam<ChainCase> {};

TEST_P(DemoChain, PlaysEveryLevelWithASolutionInOrderThenWatchesWhereTheLastOneLeads) {
    const ChainCase& c = GetParam();
    SCOPED_TRACE(c.what);
    const auto runs = app::chainRuns(
        c.buildList, [&](const std::string& replay) { return c.replays.count(replay) > 0; }, 300);
    std::vector<std::string> scenes;
    for (const app::DemoRun& r : runs) scenes.push_back(r.scene);
    EXPECT_EQ(scenes, c.scenes);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // Only the last run can be a watched one. In the first case Level3 has no replay and
        // follows the solved Level2, so it is watched for the 300 frames passed in above.
        const bool watched = c.endsWatching && i + 1 == runs.size();
        if (watched) {
            EXPECT_TRUE(runs[i].replay.empty()) << runs[i].scene;
            EXPECT_EQ(runs[i].frames, 300);
        } else {
            // substr(5) drops the word "Level" and keeps the number: "Level21" gives
            // "replays/level21.replay".
            EXPECT_EQ(runs[i].replay, "replays/level" + runs[i].scene.substr(5) + ".replay");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    BuildLists, DemoChain,
    testing::Values(
        ChainCase{"the menus and other scenes are no levels",
                  {"LogoScene", "StartScene", "Level1", "Level2", "Level3", "Showcase"},
                  {"replays/level1.replay", "replays/level2.replay"},
                  {"Level1", "Level2", "Level3"},
                  true},
        ChainCase{"a level without a solution is left out; the ending follows the last one",
                  {"Level1", "Level2", "Level3", "Level4"},
                  {"replays/level1.replay", "replays/level3.replay"},
                  {"Level1", "Level3", "Level4"},
                  true},
        ChainCase{
            "a chain with a gap keeps its order and ends after its last level",
            {"Level1", "Level2", "Level21", "Level22", "Level2x", "Level", "Level0", "Level23"},
            {"replays/level1.replay", "replays/level2.replay", "replays/level21.replay",
             "replays/level22.replay", "replays/level0.replay"},
            {"Level1", "Level2", "Level21", "Level22", "Level23"},
            true},
        ChainCase{"no ending in the build list: nothing to watch",
                  {"Level1", "Level2"},
                  {"replays/level1.replay", "replays/level2.replay"},
                  {"Level1", "Level2"},
                  false},
        ChainCase{"no solution at all: no runs", {"Level1", "Level2"}, {}, {}, false}),
    [](const testing::TestParamInfo<ChainCase>& info) {
        // GoogleTest accepts no spaces or punctuation in these names, so the sentence in what
        // cannot serve; SCOPED_TRACE shows it on a failure instead.
        return "Case" + std::to_string(info.index);
    });

}  // namespace
