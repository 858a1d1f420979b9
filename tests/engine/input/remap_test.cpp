// Remapping: binding a key or a button to one slot (with the swap that keeps every slot of the
// group playable), laying remapped actions over the shipped ones, writing actions back in the
// file's form, and the input service's capture of the next press.
#include "engine/input/remap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input_system.h"
#include "support/test_runtime.h"

namespace engine {
namespace {

BindingSet shipped() {
    testing_support::TestRuntime t{RESOLUTE_SOURCE_DIR "/content"};
    BindingSet set;
    std::string error;
    EXPECT_TRUE(loadBindingsFile(t.rt, "input/bindings.json", set, error)) << error;
    return set;
}

ActionBindings& action(BindingSet& set, const std::string& name) {
    for (auto& a : set.actions)
        if (a.name == name) return a;
    ADD_FAILURE() << "no action " << name;
    return set.actions.front();
}

std::int32_t key(const char* name) {
    return SDL_GetKeyFromName(name);
}

std::vector<std::string> keyNames(const BindingSet& set, const BindingSlot& slot) {
    std::vector<std::string> out;
    if (auto* keys = slotKeys(set, slot))
        for (auto k : *keys) out.push_back(keyName(k));
    return out;
}

const std::vector<BindingSlot> kGroup = {{"Move", kLeft},   {"Move", kRight}, {"Move", kUp},
                                         {"Move", kDown},   {"Jump", -1},     {"ScaleUp", -1},
                                         {"ScaleDown", -1}, {"Pause", -1}};

TEST(Remap, AKeyBecomesTheSlotsOnlyKeyAndLeavesTheSlotThatHadIt) {
    struct Case {
        BindingSlot slot;
        const char* key;
        std::vector<std::string> slotAfter;
        BindingSlot other;  // a slot that held the key before
        std::vector<std::string> otherAfter;
    };
    const Case cases[] = {
        // J is free: Jump keeps only J, nothing else moves.
        {{"Jump", -1}, "J", {"J"}, {"ScaleUp", -1}, {"Q"}},
        // Q was ScaleUp's only key: ScaleUp takes Jump's old keys (a swap).
        {{"Jump", -1}, "Q", {"Q"}, {"ScaleUp", -1}, {"Space", "W", "Up"}},
        // A is one of Move left's keys: Move left keeps the other one.
        {{"Jump", -1}, "A", {"A"}, {"Move", kLeft}, {"Left"}},
        // Up is held by Jump and Move up: both lose it.
        {{"Move", kDown}, "Up", {"Up"}, {"Jump", -1}, {"Space", "W"}},
        // The slot's own key again: it simply stays alone.
        {{"Pause", -1}, "P", {"P"}, {"Pause", -1}, {"P"}},
    };
    for (const Case& c : cases) {
        BindingSet set = shipped();
        ASSERT_TRUE(bindKey(set, c.slot, key(c.key), kGroup)) << c.key;
        EXPECT_EQ(keyNames(set, c.slot), c.slotAfter) << c.key;
        EXPECT_EQ(keyNames(set, c.other), c.otherAfter) << c.key;
    }
    // Keys outside the group are left alone: Return still confirms.
    BindingSet set = shipped();
    bindKey(set, {"Jump", -1}, key("Return"), kGroup);
    EXPECT_EQ(keyNames(set, {"Confirm", -1}), (std::vector<std::string>{"Return", "Keypad Enter"}));
}

TEST(Remap, ButtonsFollowTheSameRule) {
    BindingSet set = shipped();
    ASSERT_TRUE(bindButton(set, {"Jump", -1}, SDL_CONTROLLER_BUTTON_START, kGroup));
    EXPECT_EQ(*slotButtons(set, {"Jump", -1}), std::vector<int>{SDL_CONTROLLER_BUTTON_START});
    // Start was Pause's only button: Pause takes Jump's old "a".
    EXPECT_EQ(*slotButtons(set, {"Pause", -1}), std::vector<int>{SDL_CONTROLLER_BUTTON_A});
    ASSERT_TRUE(bindButton(set, {"Move", kLeft}, SDL_CONTROLLER_BUTTON_X, kGroup));
    EXPECT_EQ(*slotButtons(set, {"Move", kLeft}), std::vector<int>{SDL_CONTROLLER_BUTTON_X});
    EXPECT_EQ(buttonName(SDL_CONTROLLER_BUTTON_X), "x");
    EXPECT_EQ(buttonName(-1), "");
}

TEST(Remap, SlotsThatDoNotFitChangeNothing) {
    const BindingSlot wrong[] = {{"Nope", -1}, {"Move", -1}, {"Jump", kLeft}, {"Move", 7}};
    for (const BindingSlot& s : wrong) {
        BindingSet set = shipped();
        EXPECT_EQ(slotKeys(set, s), nullptr) << s.action << s.direction;
        EXPECT_FALSE(bindKey(set, s, key("J"), kGroup)) << s.action << s.direction;
        EXPECT_FALSE(bindButton(set, s, SDL_CONTROLLER_BUTTON_A, kGroup));
        EXPECT_EQ(keyNames(set, {"Jump", -1}), (std::vector<std::string>{"Space", "W", "Up"}));
    }
}

TEST(Remap, WrittenActionsReadBackAsTheyWere) {
    BindingSet set = shipped();
    bindKey(set, {"Move", kUp}, key("Keypad 8"), kGroup);
    nlohmann::json actions = nlohmann::json::object();
    for (const auto& a : set.actions) actions[a.name] = actionToJson(a);
    BindingSet back;
    std::string error;
    ASSERT_TRUE(parseBindings({{"format", 1}, {"actions", actions}}, "x", back, error)) << error;
    ASSERT_EQ(back.actions.size(), set.actions.size());
    for (std::size_t i = 0; i < set.actions.size(); ++i)
        EXPECT_EQ(actionToJson(back.actions[i]), actionToJson(set.actions[i]))
            << set.actions[i].name;
    EXPECT_EQ(actionToJson(action(set, "Move"))["sticks"][0]["stick"], "left");
}

TEST(Remap, OverlayReplacesMatchingActionsAndNamesTheOthers) {
    BindingSet base = shipped();
    BindingSet overrides = shipped();
    bindKey(overrides, {"Jump", -1}, key("J"), kGroup);
    bindButton(overrides, {"Move", kLeft}, SDL_CONTROLLER_BUTTON_X, kGroup);
    action(overrides, "Move").sticks.clear();  // sticks are not remapped: the shipped ones stay
    ActionBindings gone;
    gone.name = "Dash";
    ActionBindings otherKind;
    otherKind.name = "Jump";
    otherKind.kind = ActionKind::Vector;
    BindingSet picked;
    for (auto& a : overrides.actions)
        if (a.name == "Jump" || a.name == "Move") picked.actions.push_back(a);
    picked.actions.push_back(gone);
    picked.actions.push_back(otherKind);
    std::vector<std::string> unmatched;
    overlayBindings(base, picked, unmatched);
    EXPECT_EQ(unmatched, (std::vector<std::string>{"Dash", "Jump"}));
    EXPECT_EQ(keyNames(base, {"Jump", -1}), std::vector<std::string>{"J"});
    EXPECT_EQ(*slotButtons(base, {"Move", kLeft}), std::vector<int>{SDL_CONTROLLER_BUTTON_X});
    EXPECT_EQ(action(base, "Move").sticks.size(), 1u);
    EXPECT_EQ(keyNames(base, {"ScaleUp", -1}), std::vector<std::string>{"Q"});
}

/// The input service on the shipped bindings, counting Jump and Pause presses.
struct CaptureWorld {
    testing_support::TestRuntime t{RESOLUTE_SOURCE_DIR "/content"};
    InputSystem* input;
    int jumps = 0, pauses = 0;
    std::vector<CapturedControl> captured;
    CaptureWorld() {
        input = &t.rt.addService(std::make_unique<InputSystem>(t.rt));
        std::string error;
        EXPECT_TRUE(input->loadBindings("input/bindings.json", error)) << error;
        input->subscribe("Jump", [this](const InputContext& c) { jumps += c.performed(); });
        input->subscribe("Pause", [this](const InputContext& c) { pauses += c.performed(); });
    }
    void capture() {
        input->captureNextControl([this](const CapturedControl& c) { captured.push_back(c); });
    }
    void tap(const char* name) {
        input->injectKey(name, true);
        t.frames(1);
        input->injectKey(name, false);
        t.frames(1);
    }
    void pad(SDL_GameControllerButton b, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = 3;
        e.cbutton.button = static_cast<Uint8>(b);
        input->handleEvent(e);
        t.frames(1);
    }
};

TEST(RemapCapture, TheNextKeyPressGoesToTheCaptureAloneAndItsReleaseToNobody) {
    CaptureWorld w;
    w.capture();
    EXPECT_TRUE(w.input->capturing());
    w.tap("Space");
    ASSERT_EQ(w.captured.size(), 1u);
    EXPECT_EQ(w.captured[0].kind, CapturedControl::Key);
    EXPECT_EQ(w.captured[0].code, SDLK_SPACE);
    EXPECT_FALSE(w.input->capturing());
    EXPECT_EQ(w.jumps, 0);
    EXPECT_FALSE(w.input->isPressed("Jump"));
    w.tap("Space");  // the capture took one press only
    EXPECT_EQ(w.jumps, 1);
    EXPECT_EQ(w.captured.size(), 1u);
}

TEST(RemapCapture, ControllerButtonsAreCapturedAndEscapeIsAKeyLikeAnyOther) {
    CaptureWorld w;
    w.capture();
    w.pad(SDL_CONTROLLER_BUTTON_START, true);
    w.pad(SDL_CONTROLLER_BUTTON_START, false);
    ASSERT_EQ(w.captured.size(), 1u);
    EXPECT_EQ(w.captured[0].kind, CapturedControl::ControllerButton);
    EXPECT_EQ(w.captured[0].code, SDL_CONTROLLER_BUTTON_START);
    EXPECT_EQ(w.pauses, 0);
    w.capture();
    w.tap("Escape");
    EXPECT_EQ(w.captured.size(), 2u);
    EXPECT_EQ(w.pauses, 0);
}

TEST(RemapCapture, ACancelledCaptureLetsThePressThroughAndAHeldKeyIsNotTaken) {
    CaptureWorld w;
    w.capture();
    w.input->cancelCapture();
    w.tap("Space");
    EXPECT_TRUE(w.captured.empty());
    EXPECT_EQ(w.jumps, 1);
    // A key already held when the capture starts: its release still ends the jump.
    w.input->injectKey("W", true);
    w.t.frames(1);
    w.capture();
    w.input->injectKey("W", true);  // a second down of a held key (a replay could send one)
    w.input->injectKey("W", false);
    w.t.frames(1);
    EXPECT_TRUE(w.captured.empty());
    EXPECT_FALSE(w.input->isPressed("Jump"));
    EXPECT_TRUE(w.input->capturing());
}

TEST(RemapCapture, RebindingFromTheCaptureAppliesAfterTheFrameAndKeepsSubscribers) {
    CaptureWorld w;
    w.input->captureNextControl([&](const CapturedControl& c) {
        BindingSet set = w.input->bindings();
        bindKey(set, {"Jump", -1}, c.code, kGroup);
        w.input->setBindings(set);
        EXPECT_EQ(keyNames(w.input->bindings(), {"Jump", -1}), std::vector<std::string>{"J"});
    });
    w.tap("J");
    EXPECT_EQ(w.jumps, 0);
    w.tap("J");
    EXPECT_EQ(w.jumps, 1);
    w.tap("Space");
    EXPECT_EQ(w.jumps, 1);
}

}  // namespace
}  // namespace engine
