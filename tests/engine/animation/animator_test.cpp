// The animator's state machine: parameters, transitions, exit times, playing by name, clip
// events, time scale, sprite sets and enabling, on controllers given as text (no drawing).
#include "engine/animation/animator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/animation/animation_system.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "support/test_runtime.h"

using namespace engine;
using testing_support::TestRuntime;

namespace {

// Records the clip events it receives; registered so that events can reach it by name.
struct EventProbe : Component {
    int footsteps = 0;
    int deaths = 0;
    int lastArgument = 0;
    bool destroySelfOnDeath = false;
    int* deathsOutside = nullptr;  // counted outside too: a probe that destroys itself is gone
    void Footstep() { ++footsteps; }
    void OnDeathAnimFinish() {
        ++deaths;
        if (deathsOutside) ++*deathsOutside;
        // Must stay the last statement: the object takes this probe with it, so no field may be
        // touched afterwards. Both counters are raised before it.
        if (destroySelfOnDeath) runtime().destroyNow(&gameObject());
    }
    void Mark(int n) { lastArgument = n; }
};
// The operation names must match the "operation" strings in the controllers' clip events, as those
// strings are what picks the method to call.
Registration<EventProbe> probeReg("AnimEventProbe", "counts animation events", [](auto& t) {
    t.op("Footstep", &EventProbe::Footstep);
    t.op("OnDeathAnimFinish", &EventProbe::OnDeathAnimFinish);
    t.op("Mark", &EventProbe::Mark);
});

// A component without the event operations, to sit before the probe on the object.
struct Bystander : Component {
    // Stays 0 throughout: no clip here names Poke, so a count above 0 would mean an event had
    // reached the wrong operation.
    int pokes = 0;
    void Poke() { ++pokes; }
};
Registration<Bystander> bystanderReg("AnimBystander", "has no event operations",
                                     [](auto& t) { t.op("Poke", &Bystander::Poke); });

// Sets parameters from its frame hook, as the player's states do.
struct FrameDriver : Component {
    // May be left empty; the hook then does nothing.
    std::function<void()> onEachFrame;
    void onFrame() override {
        if (onEachFrame) onEachFrame();
    }
};

// A player-like controller: 4 fps idle loop of 1 s with a footstep at 0.5 s and a frame set
// per ratio, a run loop, a 0.3 s land, a 0.3 s hit with its end event, and a counting state.
const char* kPlayer = R"({
  "format": 1,
  "parameters": [
    {"name": "idle", "kind": "bool", "default": true},
    {"name": "move", "kind": "bool"},
    {"name": "yVelocity", "kind": "float"},
    {"name": "jumps", "kind": "int", "default": 2},
    {"name": "hit", "kind": "trigger"},
    {"name": "resolutionRatio", "kind": "float", "default": 16},
    {"name": "alpha", "kind": "float", "default": 1}
  ],
  "spriteSetParameter": "resolutionRatio",
  "alphaParameter": "alpha",
  "clips": {
    "idle": {"frameRate": 4,
             "frames": {"16": ["i16_0", "i16_1", "i16_2", "i16_3"],
                        "8": ["i8_0", "i8_1", "i8_2", "i8_3"]},
             "events": [{"time": 0.5, "operation": "Footstep"}]},
    "run": {"frameRate": 10, "frames": ["r0", "r1"]},
    "land": {"frameRate": 10, "frames": ["l0", "l1", "l2"]},
    "hit": {"frameRate": 10, "frames": ["h0", "h1", "h2"],
            "events": [{"time": "end", "operation": "OnDeathAnimFinish"}]},
    "count": {"frameRate": 2, "frames": ["c0", "c1"]}
  },
  "states": [
    {"name": "Idle", "clip": "idle"},
    {"name": "Run", "clip": "run"},
    {"name": "Fall", "clip": "run", "speed": 0.5},
    {"name": "Land", "clip": "land", "loop": false},
    {"name": "Hit", "clip": "hit", "loop": false},
    {"name": "Count", "clip": "count"}
  ],
  "defaultState": "Idle",
  "transitions": [
    {"from": "any", "to": "Hit", "conditions": [{"parameter": "hit"}]},
    {"from": "Idle", "to": "Run", "conditions": [{"parameter": "move", "is": true}]},
    {"from": "Run", "to": "Idle", "conditions": [{"parameter": "move", "is": false}]},
    {"from": "Idle", "to": "Fall", "conditions": [{"parameter": "yVelocity", "less": -0.5}]},
    {"from": "Fall", "to": "Land", "conditions": [{"parameter": "yVelocity", "greater": -0.01}]},
    {"from": "Land", "to": "Idle", "hasExitTime": true, "exitTime": 1},
    {"from": "Idle", "to": "Count", "conditions": [{"parameter": "jumps", "equals": 0}]},
    {"from": "Count", "to": "Idle", "exitTime": 0.5,
     "conditions": [{"parameter": "jumps", "notEqual": 0}]}
  ]
})";

// Builds a player object whose components are added in a fixed order: bystander, probe, animator.
// The bystander comes before the probe so that an event has to pass over a component lacking its
// operation. The animation system is installed before the animator is added, because an animator
// that finds no system logs an error.
class AnimatorTest : public ::testing::Test {
  protected:
    AnimatorTest() {
        AnimationSystem::install(t.rt);
        object = t.rt.createObject("Player");
        bystander = static_cast<Bystander*>(
            object->addComponent(Registry::instance().create("AnimBystander")));
        probe = static_cast<EventProbe*>(
            object->addComponent(Registry::instance().create("AnimEventProbe")));
        animator = object->addComponent<Animator>();
        use(kPlayer);
    }
    // Parses a controller and hands it to the animator, which also puts the parameters back to
    // their defaults. The assertion lives in this void helper because ASSERT macros cannot be used
    // in a constructor. When it fails it leaves only this function, so the test goes on with
    // whatever controller the animator had.
    void use(const char* text) {
        std::string error;
        auto c = AnimatorController::fromText(text, "test.controller.json", error);
        ASSERT_TRUE(c) << error;
        animator->setController(std::shared_ptr<const AnimatorController>(c));
    }
    // Runs frames of 1/60 s until `seconds` of game time have passed.
    void run(double seconds) { t.frames(static_cast<int>(seconds * 60 + 0.5)); }

    TestRuntime t;
    GameObject* object = nullptr;
    Bystander* bystander = nullptr;
    EventProbe* probe = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, ParametersKeepFileOrderKindsAndDefaults) {
    struct Row {
        const char* name;
        AnimatorParameterKind kind;
    };
    const Row expected[] = {{"idle", AnimatorParameterKind::Bool},
                            {"move", AnimatorParameterKind::Bool},
                            {"yVelocity", AnimatorParameterKind::Float},
                            {"jumps", AnimatorParameterKind::Int},
                            {"hit", AnimatorParameterKind::Trigger},
                            {"resolutionRatio", AnimatorParameterKind::Float},
                            {"alpha", AnimatorParameterKind::Float}};
    // Asserted rather than expected, since the loop below indexes both lists up to 6.
    ASSERT_EQ(animator->parameterCount(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(animator->parameter(i).name, expected[i].name) << i;
        EXPECT_EQ(animator->parameter(i).kind, expected[i].kind) << i;
    }
    EXPECT_TRUE(animator->getBool("idle"));
    EXPECT_FALSE(animator->getBool("move"));
    EXPECT_EQ(animator->getInteger("jumps"), 2);
    EXPECT_FLOAT_EQ(animator->getFloat("resolutionRatio"), 16);
    // A trigger is read through getBool: true while it is pending, false once it is reset or
    // consumed.
    EXPECT_FALSE(animator->getBool("hit"));

    animator->setBool("move", true);
    animator->setInteger("jumps", 7);
    animator->setFloat("yVelocity", -3.5f);
    animator->setTrigger("hit");
    EXPECT_TRUE(animator->getBool("move"));
    EXPECT_EQ(animator->getInteger("jumps"), 7);
    EXPECT_FLOAT_EQ(animator->getFloat("yVelocity"), -3.5f);
    EXPECT_TRUE(animator->getBool("hit"));
    animator->resetTrigger("hit");
    EXPECT_FALSE(animator->getBool("hit"));
}

TEST_F(AnimatorTest, BadParameterNamesWarnOncePerNameAndChangeNothing) {
    LogCapture log;
    animator->setBool("jump", true);
    animator->setBool("jump", false);
    EXPECT_FALSE(animator->getBool("jump"));
    // Three calls have used the unknown name by now, two sets and one get, and they share one
    // warning.
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_TRUE(
        log.contains("Animator on \"Player\": no parameter \"jump\" in test.controller.json",
                     LogLevel::Warning));

    animator->setFloat("move", 3);  // a bool, set as a float
    animator->setFloat("move", 4);
    EXPECT_FALSE(animator->getBool("move"));
    // The count is a running total: one warning for "jump" and one for "move", whose two wrong
    // sets again share theirs.
    EXPECT_EQ(log.count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.contains("parameter \"move\" is a bool, not a float"));

    // Valid indices run from 0 to 6. This fault is logged as an error, so it does not disturb the
    // warning counts above.
    EXPECT_EQ(animator->parameter(7).name, "");  // past the end: an empty entry
    EXPECT_TRUE(log.contains("no parameter at index 7 (it has 7)", LogLevel::Error));
    t.frames(1);
    // Had the float 3 been taken as true for "move", this frame would have gone from Idle to Run.
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

// Each case starts in a named state, proves that the state holds for a frame, changes one thing
// and looks at the state a frame later. Two cases expect no move: -0.5 is not less than -0.5,
// because the bound itself is excluded, and a jumps value of 1 does not equal 0.
TEST_F(AnimatorTest, TransitionsFollowConditions) {
    struct Case {
        const char* name;
        const char* start;
        std::function<void(Animator&)> set;
        const char* expected;
    };
    const Case cases[] = {
        {"bool true", "Idle", [](Animator& a) { a.setBool("move", true); }, "Run"},
        {"bool false", "Run", [](Animator& a) { a.setBool("move", false); }, "Idle"},
        {"float less", "Idle", [](Animator& a) { a.setFloat("yVelocity", -0.6f); }, "Fall"},
        {"float at the bound", "Idle", [](Animator& a) { a.setFloat("yVelocity", -0.5f); }, "Idle"},
        {"float greater", "Fall", [](Animator& a) { a.setFloat("yVelocity", 0); }, "Land"},
        {"int equals", "Idle", [](Animator& a) { a.setInteger("jumps", 0); }, "Count"},
        {"int differs", "Idle", [](Animator& a) { a.setInteger("jumps", 1); }, "Idle"},
        {"trigger", "Run",
         [](Animator& a) {
             a.setBool("move", true);
             a.setTrigger("hit");
         },
         "Hit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading the controller again clears the parameters of the previous case. Otherwise the
        // yVelocity of -1 set for a Run case would carry the next Idle case into Fall before its
        // own change is made.
        use(kPlayer);
        if (std::string(c.start) == "Run" || std::string(c.start) == "Fall") {
            // Run leaves for Idle when move is false, which is the default, and Fall leaves for
            // Land when yVelocity is above -0.01, which the default 0 is. Both values are set for
            // either start, as neither disturbs the other state.
            animator->setBool("move", true);      // holds Run in place
            animator->setFloat("yVelocity", -1);  // holds Fall in place
        }
        ASSERT_TRUE(animator->play(c.start));
        t.frames(1);
        // Without this check a case could pass because the state had drifted there before the
        // change under test.
        ASSERT_EQ(animator->currentStateName(), c.start);
        c.set(*animator);
        t.frames(1);
        EXPECT_EQ(animator->currentStateName(), c.expected);
    }
}

TEST_F(AnimatorTest, TriggersAreConsumedByTheTransitionThatTestsThem) {
    // The transition to Hit starts from "any", so it is open from Idle without further conditions.
    animator->setTrigger("hit");
    t.frames(1);
    EXPECT_EQ(animator->currentStateName(), "Hit");
    EXPECT_FALSE(animator->getBool("hit"));
    // A trigger set while its transition cannot be taken (already in Hit) waits for it.
    animator->setTrigger("hit");
    // Hit has no transition of its own to another state, so the trigger stays pending until play()
    // moves the animator out. The next frame then takes the "any" transition and consumes it.
    t.frames(2);
    EXPECT_TRUE(animator->getBool("hit"));
    animator->play("Idle");
    t.frames(1);
    EXPECT_EQ(animator->currentStateName(), "Hit");
    EXPECT_FALSE(animator->getBool("hit"));
}

TEST_F(AnimatorTest, ParametersSetInAFrameShowInThatFrame) {
    auto* driver = object->addComponent<FrameDriver>();
    // The parameter is set during the frame, from a component added after the animator. One frame
    // is enough to reach Run only if animators are updated after the frame hooks have run.
    driver->onEachFrame = [this] { animator->setBool("move", true); };
    t.frames(1);
    EXPECT_EQ(animator->currentStateName(), "Run");
}

TEST_F(AnimatorTest, ExitTimeHoldsATransitionUntilThePlayheadGetsThere) {
    // Land lasts 0.3 s and leaves for Idle when it ends.
    animator->play("Land");
    // 15 frames reach 0.25 s of the 0.3 s clip. The 6 frames of the next run bring it to 0.35 s,
    // past the exit time of 1.
    run(0.25);
    EXPECT_EQ(animator->currentStateName(), "Land");
    run(0.1);
    EXPECT_EQ(animator->currentStateName(), "Idle");

    // Count (1 s loop) may leave once jumps is not 0, but not before half a pass.
    animator->setInteger("jumps", 0);
    // Idle goes to Count in this frame, so the half pass is measured from about here.
    t.frames(1);
    ASSERT_EQ(animator->currentStateName(), "Count");
    animator->setInteger("jumps", 1);
    // The condition already holds, yet 0.45 of a pass is short of the 0.5 exit time. This
    // transition gives exitTime without hasExitTime, and the exit time still counts.
    run(0.45);
    EXPECT_EQ(animator->currentStateName(), "Count");
    run(0.1);
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, PlayStartsAStateAtOnceEvenIfItIsCurrent) {
    // Takes the playhead to about 0.6 of the 1 s loop, so that a restart can be told from simply
    // going on.
    run(0.6);
    EXPECT_GT(animator->normalizedTime(), 0.5f);
    EXPECT_TRUE(animator->play("Idle"));
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_EQ(animator->normalizedTime(), 0);
    EXPECT_EQ(animator->currentFrame(), 0);
    EXPECT_TRUE(animator->play("Hit"));
    EXPECT_EQ(animator->currentStateName(), "Hit");
    EXPECT_EQ(animator->normalizedTime(), 0);

    LogCapture log;
    // A failed play() returns false and leaves the current state alone. The repeat checks that the
    // same unknown name is not reported twice.
    EXPECT_FALSE(animator->play("Jump"));
    EXPECT_FALSE(animator->play("Jump"));
    EXPECT_EQ(animator->currentStateName(), "Hit");
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.contains("cannot play state \"Jump\""));
}

TEST_F(AnimatorTest, ClipEventsCallTheFirstComponentWithTheOperationOncePerPass) {
    // A second probe after the first never hears from the animator.
    auto* second = static_cast<EventProbe*>(
        object->addComponent(Registry::instance().create("AnimEventProbe")));
    // Stops at 0.45 s, just short of the footstep at 0.5 s; the next run of 0.1 s crosses it. The
    // same pair of steps is repeated around 1.5 s for the second pass.
    run(0.45);
    EXPECT_EQ(probe->footsteps, 0);
    run(0.1);
    EXPECT_EQ(probe->footsteps, 1);
    run(0.9);  // to 1.45 s: the second pass has not reached its footstep
    EXPECT_EQ(probe->footsteps, 1);
    run(0.1);
    EXPECT_EQ(probe->footsteps, 2);
    EXPECT_EQ(second->footsteps, 0);
    EXPECT_EQ(bystander->pokes, 0);

    // One long frame jumps over footsteps: each pass it covers calls once.
    animator->play("Idle");
    probe->footsteps = 0;
    t.rt.runFrame(2.5);  // passes cover [0, 2.5): footsteps at 0.5 and 1.5
    // The event at exactly 2.5 s is left out because a frame covers its start but not its end. The
    // next frame begins at 2.5 and picks it up, so an event on a boundary is neither lost nor
    // called twice.
    EXPECT_EQ(probe->footsteps, 2);
    t.rt.runFrame(0.1);  // the one at 2.5
    EXPECT_EQ(probe->footsteps, 3);
}

TEST_F(AnimatorTest, AnEventArgumentReachesTheOperation) {
    // This controller has no parameters and no default state, and the animator still starts in its
    // one state. The clip lasts 0.2 s, with the event on the boundary between its two frames.
    use(R"({"clips": {"a": {"frameRate": 10, "frames": ["x", "y"],
                             "events": [{"time": 0.1, "operation": "Mark", "argument": 42}]}},
            "states": [{"name": "A", "clip": "a"}]})");
    run(0.2);
    EXPECT_EQ(probe->lastArgument, 42);
}

TEST_F(AnimatorTest, ANonLoopingEndEventFiresOnceWhateverTheFrameSteps) {
    for (double step : {1.0 / 60, 0.1, 0.29, 0.3, 5.0}) {
        SCOPED_TRACE(step);
        // The same probe serves every step size, so its count has to start again.
        probe->deaths = 0;
        // Restarts the clip even though Hit is still the current state from the previous step
        // size.
        animator->play("Hit");
        // Except for the 5.0 step, which takes a single frame, this goes on well after the clip
        // has ended, so an end event that repeated would be counted again.
        for (double played = 0; played < 2; played += step) t.rt.runFrame(step);
        EXPECT_EQ(probe->deaths, 1);
        EXPECT_EQ(animator->currentStateName(), "Hit");
        // Exactly 1, whatever the overshoot: the playhead is held at the end, on the last of the
        // three frames.
        EXPECT_EQ(animator->normalizedTime(), 1);
        EXPECT_EQ(animator->currentFrame(), 2);
    }
}

TEST_F(AnimatorTest, AnEventThatDestroysTheObjectStopsTheAnimatorSafely) {
    // Lives in the test, not in the probe, so it can still be read after the probe has destroyed
    // itself.
    int deaths = 0;
    probe->deathsOutside = &deaths;
    probe->destroySelfOnDeath = true;
    animator->play("Hit");
    // One frame of 1 s passes the end of the 0.3 s clip, so the object is destroyed from inside
    // its own animator's update. From here on the fixture's object, probe and animator pointers
    // dangle and must not be used.
    t.rt.runFrame(1.0);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(t.rt.find("Player"), nullptr);
    t.frames(3);
    // The destroyed animator must have left the system's list, or the three frames above would
    // have updated a dead component.
    EXPECT_EQ(t.rt.service<AnimationSystem>()->animatorCount(), 0);
}

TEST_F(AnimatorTest, TimeScaleZeroHoldsTheClip) {
    // Stops at 0.3 s, before the footstep at 0.5 s, so a clip that ran on while held would show in
    // the probe too.
    run(0.3);
    float held = animator->normalizedTime();
    int frame = animator->currentFrame();
    t.rt.time().setTimeScale(0);
    // 120 frames still run, but at time scale 0 they add no game time.
    run(2);
    EXPECT_EQ(animator->normalizedTime(), held);
    EXPECT_EQ(animator->currentFrame(), frame);
    EXPECT_EQ(probe->footsteps, 0);
    t.rt.time().setTimeScale(1);
    // 0.3 s before the hold and 0.3 s after it make 0.6 s, which crosses the footstep once.
    run(0.3);
    EXPECT_EQ(probe->footsteps, 1);
}

TEST_F(AnimatorTest, SpeedsScaleThePlayhead) {
    animator->setBool("move", true);
    // Keeps the animator in Fall: the default of 0 would satisfy the transition to Land.
    animator->setFloat("yVelocity", -1);
    animator->play("Fall");  // state speed 0.5
    // Multiplies with the state's own speed: 0.5 times 2 is 1, so the clip plays at its normal
    // rate.
    animator->speed = 2;
    run(0.1);
    EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-3f);  // 0.1 s of a 0.2 s clip
}

TEST_F(AnimatorTest, SwitchingTheSpriteSetMidClipKeepsTheFrame) {
    // 0.6 s at 4 fps is 2.4 frames, well inside frame 2. The one extra frame below makes it about
    // 2.47, so only a restart could change the frame number.
    run(0.6);  // frame 2 of 4 at 4 fps
    ASSERT_EQ(animator->currentFrame(), 2);
    EXPECT_EQ(animator->currentSpriteSet(), 16);
    float before = animator->normalizedTime();
    animator->setFloat("resolutionRatio", 8);
    t.frames(1);
    EXPECT_EQ(animator->currentSpriteSet(), 8);
    EXPECT_EQ(animator->currentFrame(), 2);
    EXPECT_GT(animator->normalizedTime(), before);  // the clip went on, it did not restart

    // A value no set covers shows the nearest set and says so once.
    LogCapture log;
    // The sets are 8 and 16; 5 is 3 away from the first and 11 from the second, so 8 stays in use.
    animator->setFloat("resolutionRatio", 5);
    // Three frames meet the same uncovered value, which must still give a single warning.
    t.frames(3);
    EXPECT_EQ(animator->currentSpriteSet(), 8);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.contains("clip \"idle\" has no sprite set for resolutionRatio = 5.0"));
}

TEST_F(AnimatorTest, ADisabledAnimatorIsFrozenAndResumesWhereItWas) {
    run(0.3);
    float held = animator->normalizedTime();
    animator->setEnabled(false);
    // A disabled animator stores the value but does not act on it. The move to Run comes with the
    // first frame after it is enabled.
    animator->setBool("move", true);
    run(1);
    EXPECT_EQ(animator->normalizedTime(), held);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    // The playhead stopped at 0.3 s; a second more would have crossed the footstep at 0.5 s.
    EXPECT_EQ(probe->footsteps, 0);
    animator->setEnabled(true);
    t.frames(1);
    EXPECT_EQ(animator->currentStateName(), "Run");
}

TEST(AnimatorSetUp, WithoutTheServiceTheAnimatorSaysSoAndStaysStill) {
    // Uses a bare runtime rather than the fixture, whose constructor would install the animation
    // system.
    TestRuntime t;
    LogCapture log;
    auto* a = t.rt.createObject("Lonely")->addComponent<Animator>();
    EXPECT_TRUE(
        log.contains("Animator on \"Lonely\": no AnimationSystem is installed", LogLevel::Error));
    a->setBool("idle", true);  // no controller: a warning, no crash
    EXPECT_EQ(a->currentStateName(), "");
    EXPECT_EQ(a->parameterCount(), 0);
    // Passes if the frames simply run with an animator that has neither a system nor a controller.
    t.frames(2);
}

// Twenty objects playing one broken controller file: the file is read once and its fault is
// one error, not twenty.
TEST(AnimatorSetUp, OneBrokenControllerIsOneErrorHoweverManyPlayIt) {
    TestRuntime t;
    t.rt.addService(std::make_unique<AnimationSystem>(t.rt));
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // first animator asks for the file.
    std::ofstream(t.saves.path() / "broken.controller.json") << "{ not json";
    LogCapture log;
    for (int i = 0; i < 20; ++i) {
        auto* a = t.rt.createObject("Flag" + std::to_string(i))->addComponent<Animator>();
        // Every animator is told of the failure through the return value, though the log gets it
        // once.
        EXPECT_FALSE(a->setController("broken.controller.json"));
    }
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(log.contains("broken.controller.json", LogLevel::Error));
    // Once the cache lets go of what failed, the file is read again (it may have been mended).
    std::string first, second;
    // Fetches the error text while the failure is still cached, to compare with the one after the
    // release.
    EXPECT_FALSE(t.rt.assets().get<AnimatorController>("broken.controller.json", first));
    // This is valid JSON but still not a controller, so loading fails again with a different
    // message. Differing texts show that the file really was read a second time.
    std::ofstream(t.saves.path() / "broken.controller.json", std::ios::trunc) << "[]";
    t.rt.assets().releaseUnused();
    EXPECT_FALSE(t.rt.assets().get<AnimatorController>("broken.controller.json", second));
    EXPECT_NE(first, second);
}

}  // namespace
