// The element, circuit and player cross-fades on small objects built in code (the map variant
// is covered with the ratio map controller).
#include <gtest/gtest.h>

#include "CircuitCrossFade.h"
#include "ElementCrossFade.h"
#include "PlayerCrossFade.h"
#include "engine/animation/animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/tilemap.h"
#include "game/ratio/ratio_level.h"
#include "support/test_runtime.h"

namespace {

using ratio_test::fadeSteps;

/// Owns the fades under test, as an element or the player would.
struct Owner : engine::Component {};

// Gives a test a runtime and one owner object whose tasks are the fades. t is declared before
// owner because members are initialised in that order and the initialiser of owner already uses
// t.rt.
struct FadeWorld {
    testing_support::TestRuntime t;
    Owner* owner = t.rt.createObject("Owner")->addComponent<Owner>();
    // Without a parent, or with a null one, the new object becomes a child of the owner.
    engine::GameObject* object(const char* name, engine::GameObject* parent = nullptr) {
        return t.rt.createObject(name, parent ? parent : &owner->gameObject());
    }
    // Counts the tasks that still belong to the owner, so 0 means the fade has ended.
    int running() { return t.rt.tasks().countFor(owner); }
};

// startTask runs the fade up to its first wait, so step 1 can be checked before any frame has
// passed. Steps 2 to 25 take two frames each, 48 in all, and two more frames end the fade.
TEST(ElementCrossFade, ShowsTheGhostFadesWithTheColoursTakenAtTheStartAndHidesTheGhost) {
    FadeWorld w;
    engine::GameObject* ghost = w.object("TransitionShower");
    auto* srFrom = ghost->addComponent<engine::SpriteRenderer>();
    auto* srTo = w.owner->gameObject().addComponent<engine::SpriteRenderer>();
    srFrom->color = {0.2f, 0.4f, 0.6f, 0.3f};
    srTo->color = {1.0f, 0.5f, 0.25f, 0.9f};
    // The ghost starts inactive, so finding it active later proves that Play switched it on.
    ghost->setActive(false);
    w.owner->startTask(ElementCrossFade::Play(ghost, &w.owner->gameObject()));
    EXPECT_TRUE(ghost->activeSelf());
    EXPECT_EQ(srFrom->color, (engine::Color{0.2f, 0.4f, 0.6f, 0.96f}));
    EXPECT_EQ(srTo->color, (engine::Color{1.0f, 0.5f, 0.25f, 0.04f}));
    srTo->color = {0, 0, 0, 0.5f};  // the colour was taken at the start
    const auto steps = fadeSteps();
    // Counts from 1 because steps[0] was already applied inside startTask.
    for (std::size_t k = 1; k < steps.size(); ++k) w.t.frames(2);
    EXPECT_EQ(srFrom->color, (engine::Color{0.2f, 0.4f, 0.6f, steps.back().first}));
    EXPECT_EQ(srTo->color, (engine::Color{1.0f, 0.5f, 0.25f, steps.back().second}));
    // The outgoing alpha is already just below zero here, but the ghost is hidden only after one
    // more wait.
    EXPECT_TRUE(ghost->activeSelf());
    w.t.frames(2);
    EXPECT_FALSE(ghost->activeSelf());
    EXPECT_EQ(w.running(), 0);
}

// Four frames add steps 2 and 3 to the first one, hence index 2, with alphas of about 0.88 and
// 0.12. Hiding the ghost belongs to the end of the fade, so code that stops a fade early has to
// deal with the ghost itself.
TEST(ElementCrossFade, StoppedEarlyItLeavesTheLastAlphasAndTheGhostShown) {
    FadeWorld w;
    engine::GameObject* ghost = w.object("TransitionShower");
    auto* srFrom = ghost->addComponent<engine::SpriteRenderer>();
    auto* srTo = w.owner->gameObject().addComponent<engine::SpriteRenderer>();
    w.owner->startTask(ElementCrossFade::Play(ghost, &w.owner->gameObject()));
    w.t.frames(4);
    w.owner->stopAllTasks();
    w.t.frames(10);
    EXPECT_EQ(srFrom->color.a, fadeSteps()[2].first);
    EXPECT_EQ(srTo->color.a, fadeSteps()[2].second);
    EXPECT_TRUE(ghost->activeSelf());
}

TEST(CircuitCrossFade, ShowsTheIncomingTilemapAndHidesTheOutgoingOneAtTheEnd) {
    FadeWorld w;
    engine::GameObject* from = w.object("Disconnected");
    engine::GameObject* to = w.object("Connected");
    auto* tmFrom = from->addComponent<engine::Tilemap>();
    auto* tmTo = to->addComponent<engine::Tilemap>();
    tmTo->color = {0.5f, 0.5f, 0.5f, 1.0f};
    to->setActive(false);
    w.owner->startTask(CircuitCrossFade::Play(from, to));
    EXPECT_TRUE(to->activeSelf());
    EXPECT_EQ(tmFrom->color.a, 0.96f);
    EXPECT_EQ(tmTo->color, (engine::Color{0.5f, 0.5f, 0.5f, 0.04f}));
    // Runs 25 pairs of frames: 24 for steps 2 to 25 and one for the end of the fade, which hides
    // the outgoing map.
    for (std::size_t k = 1; k <= fadeSteps().size(); ++k) w.t.frames(2);
    EXPECT_FALSE(from->activeSelf());
    EXPECT_TRUE(to->activeSelf());
    EXPECT_EQ(tmFrom->color.a, fadeSteps().back().first);
    EXPECT_EQ(tmTo->color.a, fadeSteps().back().second);
}

constexpr const char* kPlayerController = R"({
  "format": 1,
  "parameters": [
    {"name": "idle", "kind": "bool"},
    {"name": "xVelocity", "kind": "float"},
    {"name": "jumps", "kind": "int"},
    {"name": "hit", "kind": "trigger"},
    {"name": "resolutionRatio", "kind": "float", "default": 16},
    {"name": "alpha", "kind": "float", "default": 1}
  ],
  "clips": {"idle": {"frameRate": 8, "frames": ["a.png"]}},
  "states": [{"name": "Idle", "clip": "idle"}],
  "defaultState": "Idle"
})";

TEST(PlayerCrossFade, TheGhostMirrorsThePlayerAndTheFadeEndsAtExactlyOne) {
    FadeWorld w;
    std::string error;
    auto controller = engine::AnimatorController::fromText(kPlayerController, "player", error);
    ASSERT_TRUE(controller) << error;
    engine::GameObject* ghost = w.object("PlayerTransitionShower");
    auto* ghostAnim = ghost->addComponent<engine::Animator>();
    auto* playerAnim = w.owner->gameObject().addComponent<engine::Animator>();
    ghostAnim->setController(controller);
    playerAnim->setController(controller);
    playerAnim->setBool("idle", true);
    playerAnim->setFloat("xVelocity", 3.5f);
    playerAnim->setInteger("jumps", 2);
    playerAnim->setTrigger("hit");
    // The two animators share a controller but hold different ratios, which shows that the
    // mirroring leaves resolutionRatio alone: the ghost must keep 16 while the player has 8.
    playerAnim->setFloat("resolutionRatio", 8);
    ghostAnim->setFloat("resolutionRatio", 16);

    w.owner->startTask(PlayerCrossFade::Play(ghost, &w.owner->gameObject()));
    EXPECT_TRUE(ghostAnim->getBool("idle"));
    EXPECT_EQ(ghostAnim->getFloat("xVelocity"), 3.5f);
    EXPECT_EQ(ghostAnim->getInteger("jumps"), 2);
    EXPECT_FALSE(ghostAnim->getBool("hit"));  // triggers are not copied
    EXPECT_EQ(ghostAnim->getFloat("resolutionRatio"), 16.0f);
    EXPECT_EQ(ghostAnim->getFloat("alpha"), 0.96f);
    EXPECT_EQ(playerAnim->getFloat("alpha"), 0.04f);

    playerAnim->setBool("idle", false);  // mirrored again at the next step
    w.t.frames(2);
    EXPECT_FALSE(ghostAnim->getBool("idle"));
    // Makes 52 frames together with the two above, one pair more than the 50 that the circuit fade
    // is given.
    for (std::size_t k = 2; k <= fadeSteps().size() + 1; ++k) w.t.frames(2);
    EXPECT_EQ(w.running(), 0);
    EXPECT_EQ(ghostAnim->getFloat("alpha"), fadeSteps().back().first);
    // The summed steps would leave about 1.0000001, so the player's alpha has to be set to 1 at
    // the end. The ghost keeps its last alpha and, unlike the element's ghost, stays active.
    EXPECT_EQ(playerAnim->getFloat("alpha"), 1.0f);
    EXPECT_TRUE(ghost->activeSelf());
}

}  // namespace
