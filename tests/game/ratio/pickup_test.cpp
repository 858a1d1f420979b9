// Ratio pickups on the fixture level (a pickup of ratio 8 and a stand-in for the player), and
// the debug buttons with their overlay.
#include <gtest/gtest.h>

#include "ResolutionRatio.h"
#include "TESTBUTTON.h"
#include "engine/core/log.h"
#include "engine/core/scene_loader.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "game/ratio/ratio_level.h"

using ratio_test::Level;
using ratio_test::TraceRecorder;

namespace {

/// Moves the stand-in for the player onto the pickup and lets the physics notice it.
void touchPickup(Level& level) {
    // Setting the position directly skips any movement, so the touch does not depend on input or
    // on a path through the level.
    level.rt().find("Player")->transform.setPosition(
        level.rt().find("Pickup8")->transform.position());
    level.frames(4);
}

TEST(RatioPickup, TouchingItUnlocksItsRatioForGoodSwitchesAtOnceAndMovesTheHandle) {
    Level level;
    // The pickup has to exist first; otherwise finding it gone later would prove nothing.
    ASSERT_NE(level.rt().find("Pickup8"), nullptr);
    TraceRecorder trace;
    touchPickup(level);
    // This is the key that the controller reads when it narrows its list at the next load, which
    // makes the unlock last.
    EXPECT_EQ(level.rt().prefs().getInt("8x", 0), 1);
    EXPECT_EQ(level.data().resolutionRatio, 8);
    // The equal pair shows that the pickup switches through an initialisation, so the maps change
    // without a fade.
    EXPECT_EQ(trace.of("ratio"), std::vector<std::string>{"ratio prev=8 cur=8"});
    EXPECT_EQ(level.fadeTasks(), 0);
    // Unlocking through the controller alone leaves the handle on the mark of 16; here it ends on
    // 8, so the pickup takes care of that as well.
    EXPECT_EQ(level.handleX(), level.mark(8).position().x);
    EXPECT_FALSE(level.mark(8).gameObject().activeSelf());  // now selectable
    // A lower ratio than before plays "7": the reverse of the selector's rule.
    EXPECT_EQ(trace.of("sound"), std::vector<std::string>{"sound key=7 kind=scene"});
    EXPECT_EQ(level.rt().find("Pickup8"), nullptr);

    // The unlock lasts: the next time the level loads, the pickup is gone and 8 is offered.
    level.rt().scenes().load("RatioLevel");
    level.frames(2);
    EXPECT_EQ(level.rt().find("Pickup8"), nullptr);
    EXPECT_EQ(level.controller().avaliableResolutionRatios, (std::vector<int>{16, 8}));
}

TEST(RatioPickup, TouchingItAtItsOwnRatioPlaysNothingAndKeepsTheRatio) {
    Level level;
    // Enables 8 in the ratio state alone. The pickup is therefore still in the level, and the
    // level can already be at its ratio when it is touched.
    level.data().ChangeResolutionRatioEnable(8);
    level.data().SetResolutionRatio(8);
    TraceRecorder trace;
    touchPickup(level);
    EXPECT_EQ(level.data().resolutionRatio, 8);
    // The sound depends on comparing the old ratio with the new one; with 8 on both sides there is
    // none, but the pickup is still used up.
    EXPECT_TRUE(trace.of("sound").empty());
    EXPECT_EQ(level.rt().find("Pickup8"), nullptr);
}

TEST(RatioPickup, OnlyTheObjectTaggedPlayerTakesIt) {
    Level level;
    // The object keeps its name and position, so the tag alone decides that the pickup, the
    // preference and the ratio stay untouched.
    level.rt().find("Player")->tag = "Untagged";
    touchPickup(level);
    EXPECT_NE(level.rt().find("Pickup8"), nullptr);
    EXPECT_EQ(level.rt().prefs().getInt("8x", 0), 0);
    EXPECT_EQ(level.data().resolutionRatio, 16);
}

TEST(DebugButtons, ClickSetsARatioWithTheChecksOfTheRatioStateAndPauseGoesThroughTheLevel) {
    Level level;
    auto* buttons = level.rt().createObject("Debug")->addComponent<TESTBUTTON>();
    engine::LogCapture log;
    // 8 is not unlocked yet, so the button is refused with the same message as a direct set.
    buttons->Click(8);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("设置了暂时不能使用的值：8", engine::LogLevel::Info));
    EXPECT_EQ(level.data().resolutionRatio, 16);
    // Makes 8 the current ratio, so that the following click on 16 has a real change to make.
    level.controller().addResolution(8);
    buttons->Click(16);
    EXPECT_EQ(level.data().resolutionRatio, 16);
    buttons->Pause(true);
    EXPECT_TRUE(level.data().GetIsPause());
    // The time scale follows the flag, which shows that the button pauses through the controller;
    // GameData by itself just stores the flag and notifies.
    EXPECT_EQ(level.rt().time().timeScale(), 0.0f);
    buttons->Pause(false);
    EXPECT_EQ(level.rt().time().timeScale(), 1.0f);
}

TEST(DebugButtons, RestartSceneLoadsTheLevelAgainFromItsStart) {
    Level level;
    level.controller().addResolution(8);
    // Kept as an id because the old controller is destroyed by the restart, and a pointer to it
    // could not be used afterwards.
    const std::uint64_t before = level.controller().gameObject().id();
    auto* buttons = level.rt().createObject("Debug")->addComponent<TESTBUTTON>();
    buttons->RestartScene();
    level.frames(5);
    // controller() dereferences the instance, so a missing one must end the test here.
    ASSERT_NE(GameController::Instance(), nullptr);
    EXPECT_NE(level.controller().gameObject().id(), before);
    EXPECT_EQ(level.rt().find("Debug"), nullptr);
    // The level was at 8 before the restart, so 16 shows that it begins from its start ratio
    // again.
    EXPECT_EQ(level.data().resolutionRatio, 16);
    EXPECT_EQ(level.activeMaps(), std::vector<int>{16});
}

// The overlay of the game's own content: hidden at the start, toggled by F3, its buttons bound
// to the debug operations.
TEST(DebugOverlay, F3ShowsAndHidesTheButtonsWhichSetRatiosAndPause) {
    // Uses the content of the game itself and not the fixture, so the real key bindings and the
    // real prefab are tested together.
    testing_support::TestRuntime t(std::filesystem::path(RESOLUTE_SOURCE_DIR) / "content");
    auto& input = t.rt.addService(std::make_unique<engine::InputSystem>(t.rt));
    std::string error;
    ASSERT_TRUE(input.loadBindings("input/bindings.json", error)) << error;
    t.rt.addService(std::make_unique<engine::UISystem>(t.rt));
    engine::Prefab overlay;
    overlay.file = "prefabs/debug_overlay.json";
    ASSERT_TRUE(
        engine::SceneLoader::loadPrefabDefinition(t.rt, overlay.file, overlay.definition, error))
        << error;
    // The pause buttons act through the controller, so one is needed even though no level is
    // loaded.
    auto controller = std::make_unique<GameController>();
    controller->avaliableResolutionRatios = {16};
    t.rt.createObject("GameController")->addComponent(std::move(controller));
    engine::GameObject* root = t.rt.instantiate(overlay);
    ASSERT_NE(root, nullptr);
    t.frames(1);
    engine::GameObject* panel = root->findChild("Panel");
    EXPECT_FALSE(panel->activeSelf());
    // Holds the key for one frame and releases it for another, so that each call is a separate
    // press and a second F3 can toggle again.
    auto press = [&](const char* key) {
        input.injectKey(key, true);
        t.frames(1);
        input.injectKey(key, false);
        t.frames(1);
    };
    press("F3");
    EXPECT_TRUE(panel->activeSelf());

    // Runs after the first frame, so the start of the controller cannot undo it. It enables 8 but
    // not 2, which gives one ratio button that works and one that is refused.
    GameData::Instance().InitResolutonRatio({16, 8}, 16);
    panel->findChild("Ratio8")->getComponent<engine::Button>()->click();
    EXPECT_EQ(GameData::Instance().resolutionRatio, 8);
    engine::LogCapture log;
    panel->findChild("Ratio2")->getComponent<engine::Button>()->click();
    EXPECT_TRUE(log.contains("设置了暂时不能使用的值：2", engine::LogLevel::Info));
    panel->findChild("Pause")->getComponent<engine::Button>()->click();
    EXPECT_TRUE(GameData::Instance().GetIsPause());
    EXPECT_EQ(t.rt.time().timeScale(), 0.0f);
    panel->findChild("Resume")->getComponent<engine::Button>()->click();
    EXPECT_FALSE(GameData::Instance().GetIsPause());

    // The panel was left open by the first press, so the same key now has to hide it.
    press("F3");
    EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
