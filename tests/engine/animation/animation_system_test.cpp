// The animation system's walk: which animators it updates once their object, a parent or the
// component itself is turned off and on again between frames or by an event within the walk,
// and that an animator off for a while goes on with exactly the time it had.
#include "engine/animation/animation_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/registry.h"
#include "support/test_runtime.h"

using namespace engine;
using testing_support::TestRuntime;

namespace {

// A 5 fps loop of three frames with an event early in its first pass.
const char* kPulse = R"({
  "format": 1,
  "clips": {"pulse": {"frameRate": 5, "frames": ["p0", "p1", "p2"],
                      "events": [{"time": 0.05, "operation": "Toggle"}]}},
  "states": [{"name": "Pulse", "clip": "pulse"}],
  "defaultState": "Pulse"
})";
const char* kPlain = R"({
  "format": 1,
  "clips": {"plain": {"frameRate": 5, "frames": ["p0", "p1", "p2"]}},
  "states": [{"name": "Plain", "clip": "plain"}],
  "defaultState": "Plain"
})";

// Runs what it is given when its object's clip event comes.
struct Toggler : Component {
    std::function<void()> onToggle;
    void Toggle() {
        if (onToggle) onToggle();
    }
};
Registration<Toggler> togglerReg("AnimWalkToggler", "turns animators off and on from an event",
                                 [](auto& t) { t.op("Toggle", &Toggler::Toggle); });

class AnimationWalkTest : public ::testing::Test {
  protected:
    AnimationWalkTest() { AnimationSystem::install(t.rt); }
    Animator* animated(const char* name, const char* controller, GameObject* parent = nullptr) {
        GameObject* o = t.rt.createObject(name, parent);
        auto* a = o->addComponent<Animator>();
        std::string error;
        auto c = AnimatorController::fromText(controller, "walk.controller.json", error);
        EXPECT_TRUE(c) << error;
        a->setController(std::shared_ptr<const AnimatorController>(c));
        return a;
    }
    TestRuntime t;
};

TEST_F(AnimationWalkTest, AnAnimatorTurnedOffForAWhileGoesOnWithExactlyTheTimeItHad) {
    struct Way {
        const char* name;
        std::function<void(Animator&, GameObject&parent, GameObject&elsewhere)> off, on;
    };
    const Way ways[] = {
        {"the component disabled",
         [](Animator& a, GameObject&, GameObject&) { a.setEnabled(false); },
         [](Animator& a, GameObject&, GameObject&) { a.setEnabled(true); }},
        {"its object deactivated",
         [](Animator& a, GameObject&, GameObject&) { a.gameObject().setActive(false); },
         [](Animator& a, GameObject&, GameObject&) { a.gameObject().setActive(true); }},
        {"its parent deactivated",
         [](Animator&, GameObject& p, GameObject&) { p.setActive(false); },
         [](Animator&, GameObject& p, GameObject&) { p.setActive(true); }},
        // No hook runs when an object changes parents: only the walk can tell.
        {"moved under an inactive parent and back",
         [](Animator& a, GameObject&, GameObject& e) { a.gameObject().setParent(&e); },
         [](Animator& a, GameObject& p, GameObject&) { a.gameObject().setParent(&p); }},
    };
    for (const Way& way : ways) {
        GameObject* parent = t.rt.createObject("Parent");
        GameObject* elsewhere = t.rt.createObject("Elsewhere");
        elsewhere->setActive(false);
        Animator* paused = animated("Paused", kPlain, parent);
        Animator* steady = animated("Steady", kPlain);
        std::vector<float> steadyTimes;  // the steady twin's playhead after each frame
        auto frame = [&] {
            t.frames(1);
            steadyTimes.push_back(steady->normalizedTime());
        };
        for (int f = 0; f < 10; ++f) frame();
        const float held = paused->normalizedTime();
        ASSERT_EQ(held, steadyTimes.back()) << way.name;
        way.off(*paused, *parent, *elsewhere);
        for (int f = 0; f < 25; ++f) {
            frame();
            ASSERT_EQ(paused->normalizedTime(), held) << way.name << ", frame " << f;
        }
        way.on(*paused, *parent, *elsewhere);
        for (int k = 1; k <= 40; ++k) {
            frame();
            ASSERT_EQ(paused->normalizedTime(), steadyTimes[9 + k]) << way.name << ", frame " << k;
        }
        for (GameObject* o : {parent, elsewhere, &steady->gameObject()}) t.rt.destroyNow(o);
    }
}

TEST_F(AnimationWalkTest, AnEventTurnsLaterAnimatorsOffOrOnForTheRestOfThatWalk) {
    Animator* first = animated("First", kPulse);
    auto* toggler = static_cast<Toggler*>(
        first->gameObject().addComponent(Registry::instance().create("AnimWalkToggler")));
    Animator* stopped = animated("Stopped", kPlain);
    Animator* started = animated("Started", kPlain);
    started->setEnabled(false);
    toggler->onToggle = [&] {
        stopped->setEnabled(false);
        started->setEnabled(true);
    };
    t.frames(2);  // 1/30 s: before the event
    const float before = stopped->normalizedTime();
    ASSERT_GT(before, 0);
    ASSERT_EQ(started->normalizedTime(), 0);
    t.frames(1);  // the event comes: the two after it in the walk see it at once
    EXPECT_EQ(stopped->normalizedTime(), before);
    EXPECT_FLOAT_EQ(started->normalizedTime(), (1 / 60.0f) / 0.6f);
    t.frames(5);
    EXPECT_EQ(stopped->normalizedTime(), before);
    EXPECT_FLOAT_EQ(started->normalizedTime(), (6 / 60.0f) / 0.6f);
}

}  // namespace
