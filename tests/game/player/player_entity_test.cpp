// The player as a character: the ratio re-skin and the cross-fade through its ghost, pause,
// the key floaters, and the hit that plays the death animation and restarts the level once.
#include <gtest/gtest.h>

#include "Assists.h"
#include "GameData.h"
#include "engine/audio/audio_service.h"
#include "engine/core/registry.h"
#include "engine/physics/collider.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/ui_system.h"
#include "player_rig.h"

using namespace player_test;

namespace {

// A hazard as the level elements are: its trigger meeting the object tagged "Player" hits the
// one Player of the scene.
struct TestSpike : Component {
    /// The physics step of every hit, over all spikes.
    static inline std::vector<std::int64_t> hitSteps;
    void onTriggerEnter(Collider2D& other) override {
        if (!other.gameObject().compareTag("Player")) return;
        hitSteps.push_back(runtime().physicsStepCount());
        if (auto* p = runtime().findObjectOfType<Player>()) p->OnHit();
    }
};
Registration<TestSpike> spikeReg("TestSpike", "test hazard: hits the player on contact");

// Starts the level's ratios at 16 with 8 and 1 enabled, as the map controller does.
void startRatios() {
    GameData::Instance().InitResolutonRatio({16, 8, 1}, 16);
}

}  // namespace

TEST(PlayerRatio, TheFirstNotificationTakesTheLookAtOnceAndLeavesTheGhostHidden) {
    Rig r;
    r.frames(1);
    EXPECT_EQ(r.ghostAnimator->getFloat("alpha"), 0);  // hidden from creation
    r.animator->setFloat("alpha", 0.3f);
    GameData::Instance().InitResolutonRatio({16, 8}, 8);
    EXPECT_EQ(r.animator->getFloat("resolutionRatio"), 8);
    EXPECT_EQ(r.animator->getFloat("alpha"), 1);
    EXPECT_EQ(r.ghostAnimator->getFloat("alpha"), 0);
    EXPECT_EQ(r.t.rt.tasks().countFor(r.entity), 0);
}

TEST(PlayerRatio, AChangeFadesTheGhostOutInTwentyFiveStepsEndingTheSkinAtExactlyOne) {
    Rig r;
    r.settle();
    startRatios();
    GameData::Instance().SetResolutionRatio(8);
    // The first step ran inside the notification.
    EXPECT_FLOAT_EQ(r.animator->getFloat("alpha"), 0.04f);
    EXPECT_FLOAT_EQ(r.ghostAnimator->getFloat("alpha"), 0.96f);
    EXPECT_EQ(r.animator->getFloat("resolutionRatio"), 8);
    EXPECT_EQ(r.ghostAnimator->getFloat("resolutionRatio"), 16);
    int steps = 1;
    float last = r.animator->getFloat("alpha");
    while (r.t.rt.tasks().countFor(r.entity) > 0 && steps < 100) {
        r.frames(1);
        if (r.animator->getFloat("alpha") != last) ++steps;
        last = r.animator->getFloat("alpha");
    }
    EXPECT_EQ(steps, 25);
    EXPECT_EQ(r.animator->getFloat("alpha"), 1.0f);  // capped, not 1.0000001
    EXPECT_LE(r.ghostAnimator->getFloat("alpha"), 0.0f);
    EXPECT_GT(r.ghostAnimator->getFloat("alpha"), -1e-6f);
    EXPECT_TRUE(r.ghost->activeSelf());  // it stays, invisible, until the next change
    EXPECT_EQ(r.ghostAnimator->getFloat("resolutionRatio"), 16);
}

TEST(PlayerRatio, TheGhostMirrorsEveryParameterButTheRatioAndTheTriggers) {
    Rig r;
    r.settle();
    startRatios();
    GameData::Instance().SetResolutionRatio(8);
    r.animator->setBool("move", true);
    r.animator->setInteger("mood", 3);
    r.animator->setFloat("xVelocity", 2.5f);
    r.animator->setTrigger("blink");
    r.frames(2);  // the next step
    EXPECT_TRUE(r.ghostAnimator->getBool("move"));
    EXPECT_TRUE(r.ghostAnimator->getBool("idle"));
    EXPECT_EQ(r.ghostAnimator->getInteger("mood"), 3);
    EXPECT_EQ(r.ghostAnimator->getFloat("xVelocity"), 2.5f);
    EXPECT_FALSE(r.ghostAnimator->getBool("blink"));
    EXPECT_EQ(r.ghostAnimator->getFloat("resolutionRatio"), 16);
    EXPECT_FLOAT_EQ(r.ghostAnimator->getFloat("alpha"), 0.92f);  // its own, not the player's
}

TEST(PlayerRatio, ASecondChangeDuringAFadeRunsBothFadesToTheirEnd) {
    Rig r;
    r.settle();
    startRatios();
    GameData::Instance().SetResolutionRatio(8);
    r.frames(6);
    GameData::Instance().SetResolutionRatio(1);
    EXPECT_EQ(r.t.rt.tasks().countFor(r.entity), 2);
    EXPECT_EQ(r.ghostAnimator->getFloat("resolutionRatio"), 8);
    r.frames(80);
    EXPECT_EQ(r.t.rt.tasks().countFor(r.entity), 0);
    EXPECT_EQ(r.animator->getFloat("alpha"), 1.0f);
    EXPECT_LE(r.ghostAnimator->getFloat("alpha"), 0.0f);
}

TEST(PlayerRatio, PausingHoldsTheFade) {
    Rig r;
    r.settle();
    startRatios();
    GameData::Instance().SetResolutionRatio(8);
    r.frames(4);
    const float held = r.animator->getFloat("alpha");
    r.t.rt.time().setTimeScale(0);
    r.frames(30);
    EXPECT_EQ(r.animator->getFloat("alpha"), held);
    r.t.rt.time().setTimeScale(1);
    r.frames(60);
    EXPECT_EQ(r.animator->getFloat("alpha"), 1.0f);
}

TEST(PlayerEntity, PauseStopsTheMovementAndResumeRestoresIt) {
    Rig r;
    r.settle();
    GameData::Instance().SetIsPause(true);
    EXPECT_FALSE(r.pmc->moveEnabled);
    GameData::Instance().SetIsPause(false);
    EXPECT_TRUE(r.pmc->moveEnabled);
}

TEST(PlayerEntity, KeyFloatersStartHiddenAndFollowPickUpAndUnlock) {
    testing_support::TestRuntime t(fixtureRoot());
    GameObject* root = t.rt.createObject("PlayerAndFloater");
    GameObject* gold = t.rt.createObject("KeyFloaterGold", root);
    GameObject* silver = t.rt.createObject("KeyFloaterSilver", root);
    GameObject* player = t.rt.createObject("Player", root);
    player->setActive(false);
    auto* p = add<Player>(player, "Player", [&](Player& pl) {
        pl.keyFloaterGold = gold;
        pl.keyFloaterSilver = silver;
    });
    LogCapture log;
    player->setActive(true);
    EXPECT_EQ(log.count(LogLevel::Error),
              2);  // no controller and animator, no ghost: said once each
    EXPECT_FALSE(gold->activeSelf());
    EXPECT_FALSE(silver->activeSelf());
    p->EnableKeyFloaterGold(true);  // picked up
    EXPECT_TRUE(gold->activeSelf());
    EXPECT_FALSE(silver->activeSelf());
    p->EnableKeyFloaterGold(false);  // its lock opened
    EXPECT_FALSE(gold->activeSelf());
    p->EnableKeyFloaterSilver(true);
    EXPECT_TRUE(silver->activeSelf());
    p->OnHit();  // without its parts a hit is still safe
    EXPECT_TRUE(p->IsHit());
}

namespace {
// The fixture level: capturer, sound manager, floor, the player prefab and two spikes above
// its head, on the services a level has.
struct Level {
    Level() {
        t.rt.addService(std::make_unique<UISystem>(t.rt)).setScreenSize({1920, 1080});
        auto& in = t.rt.addService(std::make_unique<InputSystem>(t.rt));
        t.rt.addService(std::make_unique<PhysicsWorld>(t.rt, Rig::settings()));
        AnimationSystem::install(t.rt);
        AudioService::install(t.rt);
        in.setBindings(testBindings());
        std::string error;
        input = &in;
        EXPECT_TRUE(t.rt.scenes().loadBuildList("build.json", error)) << error;
        EXPECT_NE(t.rt.scenes().loadNow("PlayerLevel"), nullptr);
        t.frames(3);
    }
    Player* player() { return t.rt.findObjectOfType<Player>(); }
    StateLog log;
    testing_support::TestRuntime t{fixtureRoot()};
    InputSystem* input = nullptr;
};
}  // namespace

TEST(PlayerHit, TwoSpikesInOneStepGiveOneSoundOneDeathAndOneRestart) {
    LogCapture errors;
    Level level;
    Player* first = level.player();
    ASSERT_NE(first, nullptr);
    const std::uint64_t firstId = first->gameObject().id();
    TestSpike::hitSteps.clear();
    level.input->injectButton("Jump", true);
    ASSERT_TRUE([&] {
        for (int i = 0; i < 60 && !first->IsHit(); ++i) level.t.frames(1);
        return first->IsHit();
    }());
    ASSERT_EQ(TestSpike::hitSteps.size(), 2u);  // both spikes, in the same step
    EXPECT_EQ(TestSpike::hitSteps[0], TestSpike::hitSteps[1]);
    EXPECT_EQ(level.log.hits, 1);
    EXPECT_EQ(level.log.sounds, (std::vector<std::string>{"15", "11"}));  // the jump, the hit
    auto* controller = first->gameObject().getComponent<PlayerMoveController>();
    EXPECT_FALSE(controller->moveEnabled);
    EXPECT_EQ(controller->Rb()->velocity(), (Vec2{0, 0}));
    auto* animator = first->gameObject().getComponent<Animator>();
    EXPECT_EQ(animator->currentStateName(), "Hit");
    first->OnHit();  // a later hit changes nothing
    EXPECT_EQ(level.log.hits, 1);
    // The clip's end asks for the restart; the level comes back with a new player.
    level.t.frames(40);
    EXPECT_EQ(level.log.captures, 1);
    EXPECT_EQ(level.log.sounds.size(), 2u);
    Player* second = level.player();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->gameObject().id(), firstId);
    EXPECT_FALSE(second->IsHit());
    level.t.frames(60);
    EXPECT_EQ(level.log.captures, 1);
    EXPECT_EQ(level.log.hits, 1);
    EXPECT_EQ(errors.count(LogLevel::Error), 0);
}

TEST(PlayerHit, WithTheInvincibilityAssistHazardsLeaveThePlayerUnhurt) {
    Level level;
    auto& settings = level.t.rt.addService(std::make_unique<SettingsStore>(""));
    settings.setBool(Assists::kInvincibleOption, true);
    Player* player = level.player();
    ASSERT_NE(player, nullptr);
    TestSpike::hitSteps.clear();
    level.input->injectButton("Jump", true);  // up into both spikes
    level.t.frames(60);
    EXPECT_FALSE(TestSpike::hitSteps.empty());  // the spikes were touched
    EXPECT_FALSE(player->IsHit());
    EXPECT_EQ(level.log.hits, 0);
    EXPECT_TRUE(player->gameObject().getComponent<PlayerMoveController>()->moveEnabled);
    level.t.frames(60);
    EXPECT_EQ(level.log.captures, 0);  // no death, no restart
    EXPECT_EQ(level.player(), player);
    settings.setBool(Assists::kInvincibleOption, false);  // off again: the next touch hurts
    player->OnHit();
    EXPECT_TRUE(player->IsHit());
}

TEST(PlayerHit, PauseAndResumeDuringTheDeathReenableMovementAndTheRestartStillFollows) {
    Level level;
    Player* first = level.player();
    ASSERT_NE(first, nullptr);
    auto* controller = first->gameObject().getComponent<PlayerMoveController>();
    first->OnHit();
    EXPECT_FALSE(controller->moveEnabled);
    GameData::Instance().SetIsPause(true);
    level.t.rt.time().setTimeScale(0);
    level.t.frames(60);  // the death animation holds
    EXPECT_EQ(level.log.captures, 0);
    EXPECT_EQ(level.player(), first);
    GameData::Instance().SetIsPause(false);
    level.t.rt.time().setTimeScale(1);
    EXPECT_TRUE(controller->moveEnabled);  // the pause handler does not look at the hit
    level.t.frames(40);
    EXPECT_EQ(level.log.captures, 1);
    EXPECT_NE(level.player(), nullptr);
    EXPECT_FALSE(level.player()->IsHit());
}

TEST(PlayerRatio, StandingOnAMapThatVanishesFallsWithCoyoteTime) {
    // The level's maps: at 16 a floor under the player, at 8 a gap there. The map controller
    // switches the colliders in the frame of the change.
    testing_support::TestRuntime t(fixtureRoot());
    t.rt.prefs().setInt("8x", 1);
    t.rt.addService(std::make_unique<UISystem>(t.rt)).setScreenSize({1920, 1080});
    auto& in = t.rt.addService(std::make_unique<InputSystem>(t.rt));
    t.rt.addService(std::make_unique<PhysicsWorld>(t.rt, Rig::settings()));
    AnimationSystem::install(t.rt);
    AudioService::install(t.rt);
    in.setBindings(testBindings());
    std::string error;
    ASSERT_TRUE(t.rt.scenes().loadBuildList("build.json", error)) << error;
    ASSERT_NE(t.rt.scenes().loadNow("PlayerMaps"), nullptr);
    StateLog log;
    t.frames(5);
    auto* pmc = t.rt.findObjectOfType<PlayerMoveController>();
    ASSERT_NE(pmc, nullptr);
    ASSERT_EQ(pmc->StateMachine().CurrentState(), &pmc->IdleState());
    log.take();
    GameData::Instance().SetResolutionRatio(8);
    t.frames(2);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"PlayerInAirState"}));
    EXPECT_TRUE(pmc->InAirState().CoyoteTime());
    EXPECT_EQ(pmc->JumpState().JumpTimesLeft(), 2);
    in.injectButton("Jump", true);  // inside the window: the ground jump
    t.frames(1);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"PlayerJumpState"}));
    EXPECT_EQ(pmc->JumpState().JumpTimesLeft(), 1);
}
