// Controller files: loading through the asset cache, one clear message for each kind of
// broken file, and animators set up from object data by their registered name.
#include <gtest/gtest.h>

#include "engine/animation/animation_system.h"
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/render/sprite.h"
#include "support/test_runtime.h"

using namespace engine;
using testing_support::TempDir;
using testing_support::TestRuntime;

namespace {

// Wraps the body of a controller with one clip "a" and states "Idle" and "Run".
std::string controllerWith(const std::string& parameters, const std::string& transitions,
                           const std::string& extra = "") {
    // The first two arguments are pasted between array brackets, so each is a comma-separated list
    // of JSON objects without brackets, and an empty string gives an empty array. The last
    // argument lands after the closing bracket of "transitions" but still inside the outer object,
    // so it has to begin with its own comma.
    return R"({"format": 1, "parameters": [)" + parameters + R"(],
      "clips": {"a": {"frameRate": 10, "frames": ["f0", "f1"]}},
      "states": [{"name": "Idle", "clip": "a"}, {"name": "Run", "clip": "a"}],
      "transitions": [)" +
           transitions + "]" + extra + "}";
}

// Each case writes its text under the same file name, asks the asset cache for it and compares the
// start of the error. The load has to give null and say where the fault sits, with indexes counted
// from 0: the second parameter is parameters[1].
TEST(ControllerFile, BrokenFilesAreRejectedWithTheFileAndThePlace) {
    // A valid parameter shared by many cases, so that the fault under test is the one the loader
    // meets.
    const std::string move = R"({"name": "move", "kind": "bool"})";
    struct Case {
        const char* name;
        std::string text;
        const char* message;  // what follows "bad.controller.json"
    };
    const Case cases[] = {
        {"not JSON", "{\"states\": [\n  {\"name\": }", ":2:12: not valid JSON"},
        {"unknown parameter in a condition",
         controllerWith(
             move,
             R"({"from": "Idle", "to": "Run", "conditions": [{"parameter": "mvoe", "is": true}]})"),
         ": transitions[0] (Idle -> Run) condition 0: no parameter named \"mvoe\""},
        {"missing target state",
         controllerWith(
             move,
             R"({"from": "Idle", "to": "Jump", "conditions": [{"parameter": "move", "is": true}]})"),
         ": transitions[0]: \"to\": no state named \"Jump\""},
        {"missing default state", controllerWith(move, "", R"(, "defaultState": "Jump")"),
         ": defaultState: no state named \"Jump\""},
        {"bad kind", controllerWith(R"({"name": "move", "kind": "boolean"})", ""),
         ": parameters[0] \"move\": kind \"boolean\" is not one of bool, int, float, trigger"},
        {"duplicate parameter", controllerWith(move + "," + move, ""),
         ": parameters[1] \"move\": a parameter of that name is already declared"},
        {"default of the wrong type",
         controllerWith(R"({"name": "n", "kind": "int", "default": 1.5})", ""),
         ": parameters[0] \"n\": default must be a whole number, got 1.5"},
        {"test that does not fit the kind",
         controllerWith(
             move,
             R"({"from": "Idle", "to": "Run", "conditions": [{"parameter": "move", "greater": 1}]})"),
         ": transitions[0] (Idle -> Run) condition 0 \"move\": a bool condition holds \"is\": true "
         "or false"},
        {"transition taken every frame", controllerWith(move, R"({"from": "Idle", "to": "Run"})"),
         ": transitions[0] (Idle -> Run): a transition needs conditions or an exit time"},
        {"unknown key", controllerWith(move, "", R"(, "defaultStat": "Idle")"),
         ": unknown key \"defaultStat\""},
        {"newer format", R"({"format": 2, "clips": {}, "states": []})",
         ": format: version 2 is not supported (expected 1)"},
        {"state without its clip",
         R"({"clips": {"a": {"frames": ["f"]}}, "states": [{"name": "Idle", "clip": "b"}]})",
         ": state \"Idle\": no clip named \"b\""},
        {"sets of different lengths",
         R"({"parameters": [{"name": "r", "kind": "float"}], "spriteSetParameter": "r",
             "clips": {"a": {"frames": {"16": ["x", "y"], "8": ["x"]}}},
             "states": [{"name": "Idle", "clip": "a"}]})",
         ": clip \"a\": sprite set \"16\" has 2 frames but set \"8\" has 1; every set needs the "
         "same number"},
        {"sets without a chooser",
         R"({"clips": {"a": {"frames": {"16": ["x"]}}}, "states": [{"name": "Idle", "clip": "a"}]})",
         ": clip \"a\": frames are given per sprite set, but the controller names no "
         "\"spriteSetParameter\""},
        {"alpha that is not a float", controllerWith(move, "", R"(, "alphaParameter": "move")"),
         ": alphaParameter: parameter \"move\" is a bool; it must be a float"},
        {"event after the end",
         R"({"clips": {"a": {"frameRate": 10, "frames": ["f"], "events": [{"time": 0.5, "operation": "X"}]}},
             "states": [{"name": "Idle", "clip": "a"}]})",
         ": clip \"a\" events[0]: time 0.5 is not within the clip (0 to 0.1 seconds, or \"end\")"},
        {"no frame rate",
         R"({"clips": {"a": {"frameRate": 0, "frames": ["f"]}}, "states": [{"name": "I", "clip": "a"}]})",
         ": clip \"a\": frameRate must be a number above 0, got 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder and a new runtime per case keep the cache from answering with an earlier
        // case's result for the same name. The folder is declared first, so it is destroyed after
        // the runtime that uses it.
        TempDir content;
        content.write("bad.controller.json", c.text);
        TestRuntime t(content.path());
        std::string error;
        EXPECT_EQ(t.rt.assets().get<AnimatorController>("bad.controller.json", error), nullptr);
        // A backward search from position 0 can match only at the very start, so this is a
        // starts-with test: the message may go on after the expected text, but nothing may come
        // before the file name.
        EXPECT_EQ(error.rfind(std::string("bad.controller.json") + c.message, 0), 0u) << error;
    }
}

// The hand-made hero sheet and controller (see tests/fixtures/animation/README.md).
const std::filesystem::path kHeroContent = std::filesystem::path(RESOLUTE_FIXTURES) / "animation";
// Relative to the content root above, which itself ends in "animation", so the file sits in a
// second "animation" folder inside that one.
const char* kHero = "animation/hero.controller.json";

TEST(ControllerFile, AGoodFileLoadsOnceWithItsSpritesAndIsShared) {
    TestRuntime t(kHeroContent);
    AnimationSystem::install(t.rt);
    auto* a = t.rt.createObject("A")->addComponent<Animator>();
    auto* b = t.rt.createObject("B")->addComponent<Animator>();
    ASSERT_TRUE(a->setController(kHero));
    ASSERT_TRUE(b->setController(kHero));
    // This compares addresses, not contents: a second load of the same file would give another
    // object and fail here.
    EXPECT_EQ(a->controllerAsset(), b->controllerAsset());
    EXPECT_EQ(a->controller, kHero);
    EXPECT_EQ(a->currentStateName(), "Idle");

    const AnimatorController& c = *a->controllerAsset();
    // States refer to clips by index: the name gives the state's index, and the state holds the
    // index of its clip.
    const AnimationClip& idle = c.clips[c.states[c.stateIndex("Idle")].clip];
    ASSERT_EQ(idle.sets.size(), 2u);
    // Starts as false, so a true value afterwards can only come from the lookup finding the set
    // for 8 itself.
    bool exact = false;
    const SpriteSet& eight = idle.setFor(8, exact);
    EXPECT_TRUE(exact);
    std::string error;
    // The key names a sheet and, after the "#", one sprite in it. Getting the same pointer back
    // shows that the controller took its frame from the cache too.
    EXPECT_EQ(eight.sprites[2], t.rt.assets().get<Sprite>("sheets/hero.json#idle8_2", error));
    EXPECT_EQ(eight.sprites[2]->rect(), (PixelRect{8, 4, 4, 4}));
}

// Set "16" comes first in the text and would also come first in string order, and it uses the same
// bad picture. The error has to name set "8", so the sets are gone through by number. Frame 0
// fails before frame 1, which is why gone.png is not the file reported.
TEST(ControllerFile, AMissingSpriteNamesTheClipAndTheFrame) {
    TempDir content;
    content.write("broken.controller.json", R"({"parameters": [{"name": "r", "kind": "int"}],
        "spriteSetParameter": "r",
        "clips": {"a": {"frames": {"16": ["one.png", "two.png"], "8": ["one.png", "gone.png"]}}},
        "states": [{"name": "Idle", "clip": "a"}]})");
    content.write("one.png", "");  // present but not a picture
    TestRuntime t(content.path());
    std::string error;
    EXPECT_EQ(t.rt.assets().get<AnimatorController>("broken.controller.json", error), nullptr);
    EXPECT_EQ(
        error.rfind("broken.controller.json: clip \"a\" sprite set \"8\" frame 0: one.png", 0), 0u)
        << error;
}

TEST(ControllerFile, AnimatorsComeFromObjectDataByName) {
    // The type is looked up before this test creates a runtime or installs the animation system.
    const TypeInfo* type = Registry::instance().find("Animator");
    ASSERT_NE(type, nullptr);
    EXPECT_NE(type->field("controller"), nullptr);
    EXPECT_NE(type->field("speed"), nullptr);

    TestRuntime t(kHeroContent);
    AnimationSystem::install(t.rt);
    Prefab good{std::make_shared<Json>(Json::parse(R"({"name": "Hero", "components": [
                    {"type": "Animator", "controller": "animation/hero.controller.json", "speed": 2}]})")),
                "inline"};
    // No frame is run before the checks below, so the fields must be applied and the start state
    // entered by the time this call returns.
    GameObject* hero = t.rt.instantiate(good);
    ASSERT_NE(hero, nullptr);
    auto* animator = hero->getComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->speed, 2);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    // Operations by name, as bindings and events use them.
    EXPECT_TRUE(Registry::call(*animator, "Play", OpArg::ofString("Still")));
    // The operation takes effect at once; no frame has to pass before the new state shows.
    EXPECT_EQ(animator->currentStateName(), "Still");

    // A controller path that leads nowhere: one error naming the object and the file.
    LogCapture log;
    // The log capture starts after the good object was made, so the count below covers this object
    // alone.
    Prefab bad{std::make_shared<Json>(Json::parse(R"({"name": "Ghost", "components": [
                   {"type": "Animator", "controller": "animation/missing.controller.json"}]})")),
               "inline"};
    GameObject* ghost = t.rt.instantiate(bad);
    // A bad controller path does not stop the object or its Animator from being created; the
    // Animator is left without a state, and its state name is empty.
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(
        log.contains("Animator on \"Ghost\": animation/missing.controller.json", LogLevel::Error));
    EXPECT_EQ(ghost->getComponent<Animator>()->currentStateName(), "");
    // Runs two frames to show that updating an Animator without a controller does not crash.
    t.frames(2);
}

}  // namespace
