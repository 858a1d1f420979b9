/*
 * Checks how a JSON bindings file is turned into a BindingSet, and what is reported when it can't
 * be. One test reads the game's own file from the source tree, one gives loadBindingsFile a row of
 * broken texts, and one goes through an InputSystem to see what a failed load leaves behind. Each
 * runtime is built on a content directory, and the file names passed to the loaders are relative
 * to it.
 */
#include "engine/input/bindings.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "support/test_runtime.h"

namespace engine {
namespace {

using testing_support::TempDir;
using testing_support::TestRuntime;

TEST(BindingsFile, TheShippedFileBindsTheGamesActions) {
    TestRuntime t(RESOLUTE_SOURCE_DIR "/content");
    BindingSet set;
    std::string error;
    ASSERT_TRUE(loadBindingsFile(t.rt, "input/bindings.json", set, error)) << error;
    // Gives null for an absent action. The pointer leads into set.actions, so it holds only while
    // the set is unchanged.
    auto find = [&](const char* n) -> const ActionBindings* {
        for (auto& a : set.actions)
            if (a.name == n) return &a;
        return nullptr;
    };
    for (const char* n : {"Move", "Jump", "ScaleUp", "ScaleDown", "Confirm", "Back", "Pause"})
        EXPECT_NE(find(n), nullptr) << n;
    const ActionBindings* move = find("Move");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->kind, ActionKind::Vector);
    // Compared as a list, so the order counts too: the arrow key first, then the letter.
    EXPECT_EQ(move->directionKeys[kLeft], (std::vector<std::int32_t>{SDLK_LEFT, SDLK_a}));
    ASSERT_EQ(move->sticks.size(), 1u);
    // The stick test in the input system's tests works out its expected values from this 0.2.
    EXPECT_FLOAT_EQ(move->sticks[0].deadZone, 0.2f);
    EXPECT_EQ(find("Jump")->buttons, std::vector<int>{SDL_CONTROLLER_BUTTON_A});
}

// A syntax error is placed by line: the first text breaks on its second line, hence ":2:". A wrong
// value is placed by its path, with indexes from 0, so "Spce", the second key, is keys[1].
TEST(BindingsFile, BadFilesAreRejectedNamingTheFileAndThePlace) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{\"format\": 1,\n \"actions\": {\"Jump\": }}", "input/bindings.json:2:"},
        {R"({"actions": {}})", "input/bindings.json: format: expected 1, got nothing"},
        {R"({"format": 1, "actions": {}, "extra": 2})", "top level: unknown key \"extra\""},
        {R"({"format": 1, "actions": {"Jump": {"kind": "toggle"}}})",
         "actions.Jump.kind: expected \"button\" or \"vector\", got \"toggle\""},
        {R"({"format": 1, "actions": {"Jump": {"kind": "button", "keys": ["Space", "Spce"]}}})",
         "input/bindings.json: actions.Jump.keys[1]: unknown key name \"Spce\""},
        {R"({"format": 1, "actions": {"Jump": {"kind": "button", "buttons": ["south"]}}})",
         "actions.Jump.buttons[0]: unknown controller button \"south\""},
        {R"({"format": 1, "actions": {"Jump": {"kind": "button", "sticks": ["left"]}}})",
         "actions.Jump.sticks: sticks feed vector actions only"},
        {R"({"format": 1, "actions": {"Move": {"kind": "vector", "keys": {"sideways": ["A"]}}}})",
         "actions.Move.keys: unknown direction \"sideways\""},
        {R"({"format": 1, "actions": {"Move": {"kind": "vector", "keys": ["A"]}}})",
         "actions.Move.keys: expected {\"left\""},
        {R"({"format": 1, "actions": {"Move": {"kind": "vector", "sticks": [{"stick": "left", "deadZone": 1.5}]}}})",
         "actions.Move.sticks[0].deadZone: expected a number from 0 up to (not including) 1"},
        {R"({"format": 1, "actions": {"Move": {"kind": "vector", "sticks": ["middle"]}}})",
         "actions.Move.sticks[0]: unknown stick \"middle\""},
        {R"({"format": 1, "actions": {"Jump": {"kind": "button", "key": ["Space"]}}})",
         "actions.Jump: unknown key \"key\""},
    };
    for (const auto& c : cases) {
        TempDir content;
        content.write("input/bindings.json", c.text);
        TestRuntime t(content.path());
        BindingSet set;
        std::string error;
        EXPECT_FALSE(loadBindingsFile(t.rt, "input/bindings.json", set, error)) << c.text;
        // A substring search, so a case may give just the part of the message that matters to it.
        EXPECT_NE(error.find(c.expected), std::string::npos)
            << error << "\nexpected: " << c.expected;
    }
}

TEST(BindingsFile, AFailedLoadKeepsTheBindingsInForce) {
    TempDir content;
    content.write("good.json",
                  R"({"format": 1, "actions": {"Jump": {"kind": "button", "keys": ["Space"]}}})");
    content.write("bad.json",
                  R"({"format": 1, "actions": {"Jump": {"kind": "button", "keys": [3]}}})");
    TestRuntime t(content.path());
    auto& input = t.rt.addService(std::make_unique<InputSystem>(t.rt));
    std::string error;
    // The good file has to go first, so that there are bindings in force for the failed loads to
    // leave alone.
    ASSERT_TRUE(input.loadBindings("good.json", error)) << error;
    EXPECT_FALSE(input.loadBindings("bad.json", error));
    EXPECT_NE(error.find("bad.json: actions.Jump.keys[0]: expected a key name, got 3"),
              std::string::npos)
        << error;
    EXPECT_FALSE(input.loadBindings("missing.json", error));
    EXPECT_NE(error.find("missing.json"), std::string::npos) << error;
    // Still there after a file with a bad key and a missing file, so neither failure cleared the
    // actions.
    EXPECT_TRUE(input.hasAction("Jump"));
}

}  // namespace
}  // namespace engine
