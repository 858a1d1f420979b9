// The ratio map controller on the fixture level: narrowing the offered ratios, the start of a
// level, switching maps and colliders, the map cross-fade, pause and unlocking a ratio.
#include <gtest/gtest.h>

#include "GameController.h"
#include "engine/core/log.h"
#include "engine/physics/tilemap_collider.h"
#include "game/ratio/ratio_level.h"

using ratio_test::Level;
using ratio_test::TraceRecorder;

namespace {

// Reads the enabled flag of the collider beside the tilemap. The tilemap must have one: on
// "Decor", which has none, this would dereference null.
bool colliderOn(engine::Tilemap& tm) {
    return tm.gameObject().getComponent<engine::TilemapCollider2D>()->enabled();
}

struct NarrowCase {
    std::vector<int> offered;
    // Preference keys set to 1 before the controller is created, written as the ratio followed by
    // "x".
    std::vector<const char*> unlockedKeys;
    std::vector<int> kept;
};

// The first case offers 1, 2, 4, 8 and 16 with "4x" set and keeps 4 and 16, since 16 needs no key.
// Repeated entries are kept or dropped together, and an unlocked ratio that was not offered, like
// 8 in the fourth case, is not added.
TEST(GameControllerCreate, NarrowsTheOfferedRatiosToTheUnlockedOnesInOrder) {
    const NarrowCase cases[] = {
        {{1, 2, 4, 8, 16}, {"4x"}, {4, 16}},
        {{16, 16}, {}, {16, 16}},
        {{8, 1, 8}, {"1x"}, {1}},
        {{2, 16, 2}, {"2x", "8x"}, {2, 16, 2}},
        {{}, {}, {}},
    };
    for (const NarrowCase& c : cases) {
        // A new runtime for each case keeps the unlock keys of one case out of the next.
        testing_support::TestRuntime t;
        for (const char* key : c.unlockedKeys) t.rt.prefs().setInt(key, 1);
        auto controller = std::make_unique<GameController>();
        // The list must be filled in before the component is added: no frame runs in this test, so
        // the narrowing is done by the time addComponent returns.
        controller->avaliableResolutionRatios = c.offered;
        GameController* raw = controller.get();
        t.rt.createObject("GameController")->addComponent(std::move(controller));
        EXPECT_EQ(raw->avaliableResolutionRatios, c.kept);
        EXPECT_EQ(GameController::Instance(), raw);
        EXPECT_EQ(t.rt.time().targetFrameRate(), 60);
        // The fallback is 0, so reading 1 proves that the controller stored the key for 16, even
        // where 16 was not offered.
        EXPECT_EQ(t.rt.prefs().getInt("16x", 0), 1);
        EXPECT_FALSE(t.rt.prefs().isDirty());  // written to disk at once
    }
}

TEST(GameControllerStart, ShowsOnlyTheStartMapWithoutAFadeAndInitialisesTheSelector) {
    // The recorder is created before the level so that it also catches the events of loading and
    // of the first frame.
    TraceRecorder trace;
    Level level;
    EXPECT_EQ(level.activeMaps(), std::vector<int>{16});
    EXPECT_EQ(level.data().resolutionRatio, 16);
    // An initialisation reports the start ratio as both previous and current. That equal pair
    // comes without a fade.
    EXPECT_EQ(trace.of("ratio"), std::vector<std::string>{"ratio prev=16 cur=16"});
    EXPECT_EQ(trace.of("pause"), std::vector<std::string>{});  // the pause was already clear
    EXPECT_EQ(level.fadeTasks(), 0);
    EXPECT_FLOAT_EQ(level.tilemap(16).color.a, 1.0f);
    EXPECT_FALSE(level.data().GetIsPause());
    EXPECT_EQ(level.rt().time().timeScale(), 1.0f);
    // Only 16 is unlocked: every other mark covers its locked position, "1" stays hidden.
    for (int r : {8, 4, 2}) EXPECT_TRUE(level.mark(r).gameObject().activeSelf()) << r;
    EXPECT_FALSE(level.mark(16).gameObject().activeSelf());
    EXPECT_FALSE(level.mark(1).gameObject().activeSelf());
    EXPECT_EQ(level.handleX(), level.mark(16).position().x);
}

TEST(GameControllerStart, ClearsAPauseLeftOverFromTheLevelBefore) {
    // The pause flag lives in the shared GameData and not in the level, so it can be set before a
    // level exists. The recorder comes after this line and therefore sees just the clearing.
    GameData::Instance().SetIsPause(true);
    TraceRecorder trace;
    Level level;
    EXPECT_FALSE(level.data().GetIsPause());
    EXPECT_EQ(trace.of("pause"), std::vector<std::string>{"pause value=false"});
}

TEST(GameControllerChange, SwitchesCollidersInTheFrameOfTheChangeAndFadesTheMaps) {
    Level level;
    // The fixture has only 16 unlocked at the start. Initialising again with both ratios makes 8
    // settable and starts no fade.
    level.data().InitResolutonRatio({16, 8}, 16);
    level.data().SetResolutionRatio(8);
    EXPECT_EQ(level.activeMaps(), (std::vector<int>{16, 8}));
    // The colliders do not wait for the fade: both maps are still visible, but just the new one
    // can be collided with.
    EXPECT_FALSE(colliderOn(level.tilemap(16)));
    EXPECT_TRUE(colliderOn(level.tilemap(8)));
    // The first step ran inside the change: the new map never shows at its old alpha.
    const auto steps = ratio_test::fadeSteps();
    EXPECT_EQ(level.tilemap(16).color.a, steps[0].first);
    EXPECT_EQ(level.tilemap(8).color.a, steps[0].second);
    EXPECT_EQ(level.tilemap(8, "Decor").color.a,
              steps[0].second);  // faded, though it has no collider
    EXPECT_EQ(level.fadeTasks(), 1);
}

TEST(GameControllerChange, TheFadeTakesTwentyFiveStepsTwoFramesApartAndHidesTheOldMap) {
    const auto steps = ratio_test::fadeSteps();
    // Each step subtracts 0.04, and 1 / 0.04 is 25. Rounding in single precision decides whether
    // the 25th result lands just above or just below zero; it lands at about -1.8e-7, so there is
    // no 26th step.
    ASSERT_EQ(steps.size(), 25u);
    EXPECT_LT(steps.back().first, 0.0f);
    EXPECT_NEAR(steps.back().first, -1.8e-7f, 0.1e-7f);
    EXPECT_GT(steps.back().second, 1.0f);
    EXPECT_NEAR(steps.back().second, 1.0000001f, 1e-7f);

    Level level;
    level.data().InitResolutonRatio({16, 8}, 16);
    level.data().SetResolutionRatio(8);
    // Two frames of 1/60 s make about 0.033 s, the first whole number of frames to cover the wait
    // of 0.02 s. The 24 rounds take 48 frames, and frames 49 and 50 follow below.
    for (std::size_t k = 1; k < steps.size(); ++k) {
        level.frames(1);  // the wait of 0.02 s is not over after one frame of 1/60 s
        EXPECT_EQ(level.tilemap(16).color.a, steps[k - 1].first) << "step " << k;
        level.frames(1);
        EXPECT_EQ(level.tilemap(16).color.a, steps[k].first) << "step " << k + 1;
        EXPECT_EQ(level.tilemap(8).color.a, steps[k].second) << "step " << k + 1;
        EXPECT_EQ(level.tilemap(8, "Decor").color.a, steps[k].second);
    }
    level.frames(1);
    EXPECT_EQ(level.activeMaps(), (std::vector<int>{16, 8}));
    level.frames(1);  // the 26th check ends the fade
    EXPECT_EQ(level.activeMaps(), std::vector<int>{8});
    // The last alphas stay as the sums left them, slightly outside the range from 0 to 1.
    EXPECT_EQ(level.tilemap(16).color.a, steps.back().first);
    EXPECT_EQ(level.tilemap(8).color.a, steps.back().second);
    EXPECT_EQ(level.fadeTasks(), 0);
}

TEST(GameControllerChange, AMapFadedOutEarlierComesInFromTheFirstStep) {
    Level level;
    level.data().InitResolutonRatio({16, 8}, 16);
    level.data().SetResolutionRatio(8);
    // A complete fade takes 50 frames, so 60 are enough to finish it.
    level.frames(60);
    ASSERT_LT(level.tilemap(16).color.a, 0.0f);
    level.data().SetResolutionRatio(16);
    // The map was left with a slightly negative alpha, yet it comes in at exactly 0.04. The fade
    // counts from its own 0 and 1, not from the alphas it finds.
    EXPECT_EQ(level.tilemap(16).color.a, 0.04f);
    EXPECT_EQ(level.tilemap(8).color.a, 0.96f);
    EXPECT_TRUE(colliderOn(level.tilemap(16)));
    EXPECT_FALSE(colliderOn(level.tilemap(8)));
}

TEST(GameControllerChange, AChangeThreeStepsIntoAFadeRestartsItFromOneAndZero) {
    Level level;
    level.data().InitResolutonRatio({16, 8, 4}, 16);
    level.data().SetResolutionRatio(8);
    level.frames(4);  // steps 2 and 3
    ASSERT_EQ(level.tilemap(16).color.a, ratio_test::fadeSteps()[2].first);
    ASSERT_EQ(level.tilemap(8).color.a, ratio_test::fadeSteps()[2].second);
    level.data().SetResolutionRatio(4);
    // Map 16 was still fading out and is hidden at once, because the new fade covers just the
    // ratio being left and the one being entered.
    EXPECT_EQ(level.activeMaps(), (std::vector<int>{8, 4}));
    EXPECT_EQ(level.tilemap(16).color.a, ratio_test::fadeSteps()[2].first);  // stopped there
    // Map 8 had reached about 0.12 on its way in and jumps to 0.96, the first step of its way out.
    EXPECT_EQ(level.tilemap(8).color.a, 0.96f);
    EXPECT_EQ(level.tilemap(4).color.a, 0.04f);
    // One task means that the interrupted fade was stopped; two would both write the alpha of map
    // 8.
    EXPECT_EQ(level.fadeTasks(), 1);
    EXPECT_FALSE(colliderOn(level.tilemap(8)));
    EXPECT_TRUE(colliderOn(level.tilemap(4)));
    level.frames(60);
    EXPECT_EQ(level.activeMaps(), std::vector<int>{4});
}

// The controller works with the tilemaps that were active on the first frame. One activated later
// is left out, so its alpha and collider stay as they are through both changes.
TEST(GameControllerChange, ATilemapInactiveOnTheFirstFrameIsNeverSwitchedOrFaded) {
    Level level;
    engine::Tilemap& hidden = level.tilemap(8, "Hidden");
    hidden.gameObject().setActive(true);
    level.data().InitResolutonRatio({16, 8}, 16);
    level.data().SetResolutionRatio(8);
    level.frames(4);
    level.data().SetResolutionRatio(16);
    EXPECT_EQ(hidden.color.a, 1.0f);
    // Map 8 is the outgoing one by now, so a tilemap known to the controller would have its
    // collider off.
    EXPECT_TRUE(colliderOn(hidden));
}

TEST(GameControllerChange, TheMapFadeReadsRedGreenAndBlueAnewAtEveryStep) {
    Level level;
    level.data().InitResolutonRatio({16, 8}, 16);
    level.data().SetResolutionRatio(8);
    // Changed in the middle of the fade: the next step must keep this red, green and blue and
    // overwrite just the alpha. The element fade differs and goes back to the colour it took at
    // its start.
    level.tilemap(8).color = {0.25f, 0.5f, 0.75f, 0.5f};
    level.frames(2);
    const engine::Color c = level.tilemap(8).color;
    EXPECT_EQ(c.r, 0.25f);
    EXPECT_EQ(c.g, 0.5f);
    EXPECT_EQ(c.b, 0.75f);
    EXPECT_EQ(c.a, ratio_test::fadeSteps()[1].second);
}

TEST(GameControllerPause, ThePauseNotificationComesFirstThenTheTimeScaleAndTheFadeHolds) {
    Level level;
    level.data().InitResolutonRatio({16, 8}, 16);
    level.data().SetResolutionRatio(8);
    level.frames(2);
    // No time scale is negative, so -1 would show that the handler did not run.
    float scaleSeen = -1;
    auto sub = level.data().PauseStateChangedEvent.subscribe(
        [&](void*, const PauseStateChangedEventArgs&) {
            scaleSeen = level.rt().time().timeScale();
        });
    level.controller().SetPause(true);
    // The handler still saw 1: listeners are told before time stops.
    EXPECT_EQ(scaleSeen, 1.0f);
    EXPECT_EQ(level.rt().time().timeScale(), 0.0f);
    EXPECT_TRUE(level.data().GetIsPause());
    const float held = level.tilemap(16).color.a;
    // The wait between steps runs on scaled time, so 30 frames at scale 0 bring no step.
    level.frames(30);
    EXPECT_EQ(level.tilemap(16).color.a, held);
    EXPECT_EQ(level.activeMaps(), (std::vector<int>{16, 8}));
    level.controller().SetPause(false);
    EXPECT_EQ(level.rt().time().timeScale(), 1.0f);
    level.frames(2);
    EXPECT_EQ(level.tilemap(16).color.a, ratio_test::fadeSteps()[2].first);
    // The handler holds references to locals of this test, so it is removed before they go out of
    // scope.
    level.data().PauseStateChangedEvent.unsubscribe(sub);
}

TEST(GameControllerUnlock, AddResolutionShowsTheNewRatioAtOnceAndHidesTheOldMap) {
    TraceRecorder trace;
    Level level;
    // Goes through an initialisation and not a set, which is why the trace shows 8 twice and no
    // fade runs.
    level.controller().addResolution(8);
    EXPECT_EQ(level.controller().avaliableResolutionRatios, (std::vector<int>{16, 8}));
    EXPECT_EQ(level.data().resolutionRatio, 8);
    EXPECT_EQ(trace.of("ratio"),
              (std::vector<std::string>{"ratio prev=16 cur=16", "ratio prev=8 cur=8"}));
    EXPECT_EQ(level.fadeTasks(), 0);
    EXPECT_EQ(level.activeMaps(), std::vector<int>{8});
    EXPECT_EQ(level.tilemap(8).color.a, 1.0f);
    // The selector was initialised again: 8 is selectable, the handle is on the first mark.
    EXPECT_FALSE(level.mark(8).gameObject().activeSelf());
    // The handle returns to the mark of 16 although the ratio is now 8; a caller who wants it on
    // the new ratio has to move it.
    EXPECT_EQ(level.handleX(), level.mark(16).position().x);
}

// The bad entry makes the initialisation stop before any notification, so the ratio is left at 0
// while map 16 stays on screen.
TEST(GameControllerUnlock, AnEntryThatIsNoRatioLogsTheErrorAndLeavesNoRatio) {
    Level level;
    engine::LogCapture log;
    level.controller().addResolution(3);
    EXPECT_TRUE(
        log.contains("只能初始化分辨率为1,2,4,8,16之一，你设置了3", engine::LogLevel::Error));
    EXPECT_EQ(level.data().resolutionRatio, 0);
    EXPECT_EQ(level.activeMaps(), std::vector<int>{16});
}

}  // namespace
