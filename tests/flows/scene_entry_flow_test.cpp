// What the player meets as a level starts again: the old picture lies over the new scene and
// the wipe uncovers it from the right. The player stands still and takes no input until the
// wipe has passed it, and a direction held through the restart walks it on once it shows,
// without a new press.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flows/flow_run.h"
#include "support/test_runtime.h"

namespace {

namespace fs = std::filesystem;

int frameOf(const std::vector<nlohmann::json>& events, const std::string& ev, int from,
            const char* phase = nullptr) {
    for (const auto& e : events)
        if (e["ev"] == ev && e["f"].get<int>() >= from && (!phase || e.value("phase", "") == phase))
            return e["f"].get<int>();
    return -1;
}

TEST(SceneEntry, AfterARestartThePlayerWaitsUnseenAndAHeldDirectionWalksItOnOnceShown) {
    testing_support::TempDir dir;
    // Right is held from frame 5 to the end; the pause menu's Restart (Escape, then Down and
    // Return) starts the level again under it. The keyboard alone, as a player would.
    const fs::path replay = dir.write("restart.replay",
                                      "5 key down Right\n"
                                      "60 key down Escape\n61 key up Escape\n"
                                      "64 key down Down\n65 key up Down\n"
                                      "68 key down Return\n69 key up Return\n"
                                      "420 quit\n");
    const fs::path trace = dir.path() / "trace.jsonl";
    const auto run = flow_run::runGame(
        flow_run::headless("FloorLevel", 600, dir.path() / "save",
                           {"--replay", replay.string(), "--trace", trace.string(),
                            "--trace-frames", "--width", "320", "--height", "180"}),
        dir.path() / "out.txt");
    ASSERT_EQ(run.status, 0) << run.log;
    const auto events = flow_run::readTrace(trace);
    const auto frames = flow_run::frames(events);

    const int restarted = frameOf(events, "scene", 1);
    ASSERT_GT(restarted, 0) << "the level did not start again";
    const int wipe = frameOf(events, "wipe", restarted, "start");
    const int shown = frameOf(events, "reveal", restarted);
    const int wipeEnd = frameOf(events, "wipe", restarted, "end");
    ASSERT_GT(wipe, 0);
    ASSERT_GT(shown, wipe) << "the player was let go before the wipe began";
    // The player stands near the left edge: it shows well before the wipe is over, but not
    // in the first second, while the cut is still on the right of the screen.
    EXPECT_LT(shown, wipeEnd);
    EXPECT_GT(shown - wipe, 60);

    ASSERT_GT(static_cast<int>(frames.size()), shown + 60);
    for (int f = restarted; f <= shown; ++f) {
        EXPECT_EQ(frames[f].x, frames[restarted].x) << "moved unseen at frame " << f;
        EXPECT_EQ(frames[f].vx, 0) << "frame " << f;
    }
    // No new press after the restart: the held Right walks it on.
    EXPECT_GT(frames[shown + 60].x, frames[shown].x + 1.0f);
    for (const std::string& problem : flow_run::problems(events))
        EXPECT_EQ(problem.rfind("error", 0), std::string::npos) << problem;
}

}  // namespace
