/*
 * Drives an InputSystem with hand-made SDL events and with injected replay input, and compares the
 * callbacks it makes, written as text, with exact lists. Input only changes state when it arrives;
 * the callbacks come when a frame is run, so a test feeds events first, then calls frame() and
 * looks at what that returned. The values follow from the shipped bindings, so a change to that
 * file can change what is expected here.
 */
#include "engine/input/input_system.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_runtime.h"

namespace engine {
namespace {

/// An input service on the shipped bindings that writes every callback down.
struct InputWorld {
    // Owns the runtime and, through it, the service that input points to.
    testing_support::TestRuntime t{RESOLUTE_SOURCE_DIR "/content"};
    InputSystem* input;
    std::vector<std::string> calls;

    // The callbacks capture this, so an InputWorld has to stay where it was built. Just five
    // actions are recorded; the shipped file also binds Confirm and Back, whose callbacks would
    // not appear in calls.
    InputWorld() {
        input = &t.rt.addService(std::make_unique<InputSystem>(t.rt));
        std::string error;
        EXPECT_TRUE(input->loadBindings("input/bindings.json", error)) << error;
        for (const char* a : {"Move", "Jump", "ScaleUp", "ScaleDown", "Pause"})
            input->subscribe(a, [this](const InputContext& c) { calls.push_back(describe(c)); });
    }
    // The phase is used as an index, so the names must stand in the order of the enum's values. A
    // press of Jump reads "Jump started (1.00,0.00)".
    static std::string describe(const InputContext& c) {
        static const char* phases[] = {"started", "performed", "canceled"};
        char v[64];
        std::snprintf(v, sizeof v, "(%.2f,%.2f)", c.value.x, c.value.y);
        return std::string(c.action) + " " + phases[c.phase] + " " + v;
    }
    // Runs one frame and hands over the recorded calls, leaving the list empty, so each comparison
    // covers only what came since the last one.
    std::vector<std::string> frame() {
        t.frames(1);
        return std::exchange(calls, {});
    }
    void sdl(const SDL_Event& e) { input->handleEvent(e); }
};

// The key code is looked up from SDL's name for the key; a name SDL doesn't know gives
// SDLK_UNKNOWN rather than an error. Fields that aren't set stay zero.
SDL_Event keyEvent(const char* name, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = SDL_GetKeyFromName(name);
    e.key.repeat = repeat;
    return e;
}
SDL_Event buttonEvent(SDL_JoystickID which, SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = which;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}
// Takes SDL's raw axis value, from -32768 to 32767; on a stick's vertical axis, negative means
// pushed up.
SDL_Event axisEvent(SDL_JoystickID which, SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = which;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}

using Calls = std::vector<std::string>;
constexpr SDL_JoystickID kFakePad = 77;  // no such device is open: events still count

TEST(InputActions, KeysAndControllerButtonsGiveBothPhasesInTheInputPhase) {
    struct Case {
        const char* what;
        SDL_Event down, up;
        const char* action;
    } cases[] = {
        {"Space", keyEvent("Space", true), keyEvent("Space", false), "Jump"},
        {"controller south", buttonEvent(kFakePad, SDL_CONTROLLER_BUTTON_A, true),
         buttonEvent(kFakePad, SDL_CONTROLLER_BUTTON_A, false), "Jump"},
        {"Escape", keyEvent("Escape", true), keyEvent("Escape", false), "Pause"},
        {"controller start", buttonEvent(kFakePad, SDL_CONTROLLER_BUTTON_START, true),
         buttonEvent(kFakePad, SDL_CONTROLLER_BUTTON_START, false), "Pause"},
        {"right shoulder", buttonEvent(kFakePad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true),
         buttonEvent(kFakePad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false), "ScaleDown"},
        {"Q", keyEvent("Q", true), keyEvent("Q", false), "ScaleUp"},
    };
    for (const auto& c : cases) {
        // A new world for each case, so no control held by an earlier one can hide a press.
        InputWorld w;
        w.sdl(c.down);
        EXPECT_TRUE(w.calls.empty()) << c.what << ": callbacks wait for the input phase";
        const std::string a = c.action;
        // A button has no stage between touched and pressed, so both phases come in the same frame
        // with the value 1.
        EXPECT_EQ(w.frame(), (Calls{a + " started (1.00,0.00)", a + " performed (1.00,0.00)"}))
            << c.what;
        EXPECT_TRUE(w.input->isPressed(c.action));
        w.sdl(c.up);
        EXPECT_EQ(w.frame(), (Calls{a + " canceled (0.00,0.00)"})) << c.what;
        EXPECT_FALSE(w.input->isPressed(c.action));
    }
}

TEST(InputActions, ReplayedKeysTakeTheSamePathAsRealOnes) {
    InputWorld w;
    // W and Space both feed Jump, one injected and one as an SDL event. The button counts as held
    // while either is down, so only the first press and the last release are heard.
    ASSERT_TRUE(w.input->injectKey("W", true));
    w.sdl(keyEvent("Space", true));  // a second control of a held button changes nothing
    EXPECT_EQ(w.frame(), (Calls{"Jump started (1.00,0.00)", "Jump performed (1.00,0.00)"}));
    ASSERT_TRUE(w.input->injectKey("W", false));
    EXPECT_EQ(w.frame(), Calls{});  // Space still holds it
    w.sdl(keyEvent("Space", false));
    EXPECT_EQ(w.frame(), (Calls{"Jump canceled (0.00,0.00)"}));
    LogCapture log;
    EXPECT_FALSE(w.input->injectKey("Spaec", true));
    EXPECT_TRUE(log.contains("unknown key name \"Spaec\"", LogLevel::Error));
}

TEST(InputActions, RepeatsAndDoublePressesAreIgnoredAndFocusLossReleases) {
    InputWorld w;
    w.sdl(keyEvent("D", true));
    // The second event is marked as a repeat, the third is an unmarked press of a key already
    // down; neither may add a call.
    w.sdl(keyEvent("D", true, true));
    w.sdl(keyEvent("D", true));
    EXPECT_EQ(w.frame(), (Calls{"Move started (1.00,0.00)", "Move performed (1.00,0.00)"}));
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No key-up event for D was sent, so the release can only come from the loss of focus.
    w.sdl(focus);
    EXPECT_EQ(w.frame(), (Calls{"Move canceled (0.00,0.00)"}));
}

TEST(InputActions, MoveFromKeysOppositeKeysCancel) {
    InputWorld w;
    // The steps share one world, so each starts with the keys that earlier ones left down. After
    // Left, A and Right the sum is -1 + 1 = 0, which cancels Move though three keys are held; once
    // Left and A are up, Right alone gives 1. Right and Up together give (1,1), which is not
    // shortened to length 1.
    struct Step {
        const char* key;
        bool down;
        Calls expected;
    } steps[] = {
        {"Left", true, {"Move started (-1.00,0.00)", "Move performed (-1.00,0.00)"}},
        {"A", true, {}},  // a second key for the same direction
        {"Right", true, {"Move canceled (0.00,0.00)"}},
        {"Left", false, {}},  // A still holds left
        {"A", false, {"Move started (1.00,0.00)", "Move performed (1.00,0.00)"}},
        // Actions hear a shared key in name order.
        {"Up",
         true,
         {"Jump started (1.00,0.00)", "Jump performed (1.00,0.00)", "Move performed (1.00,1.00)"}},
        {"Right", false, {"Move performed (0.00,1.00)"}},
        {"Up", false, {"Jump canceled (0.00,0.00)", "Move canceled (0.00,0.00)"}},
    };
    for (const auto& s : steps) {
        w.sdl(keyEvent(s.key, s.down));
        EXPECT_EQ(w.frame(), s.expected) << s.key << (s.down ? " down" : " up");
    }
}

TEST(InputActions, StickMovesWithARadialDeadZoneAndTheStrongestSourceWins) {
    InputWorld w;
    w.sdl(axisEvent(kFakePad, SDL_CONTROLLER_AXIS_LEFTX, 6000));  // 0.18: inside the zone of 0.2
    EXPECT_EQ(w.frame(), Calls{});
    w.sdl(axisEvent(kFakePad, SDL_CONTROLLER_AXIS_LEFTX, -32767));
    EXPECT_EQ(w.frame(), (Calls{"Move started (-1.00,0.00)", "Move performed (-1.00,0.00)"}));
    w.sdl(axisEvent(kFakePad, SDL_CONTROLLER_AXIS_LEFTX, -19660));  // 0.6 -> (0.6-0.2)/0.8
    EXPECT_EQ(w.frame(), (Calls{"Move performed (-0.50,0.00)"}));
    w.sdl(axisEvent(kFakePad, SDL_CONTROLLER_AXIS_LEFTY, -32767));  // pushed up: y grows
    w.frame();
    // x is still at -0.6, so the stick points to (-0.6, 1), about 1.17 long. In that direction a
    // vector of length 1 has y = 1/1.17, about 0.86, which is why the check asks for more than 0.8
    // and not for 1.
    EXPECT_GT(w.input->value("Move").y, 0.8f);
    w.sdl(axisEvent(kFakePad, SDL_CONTROLLER_AXIS_LEFTY, 0));
    // The calls are thrown away, so that the next comparison holds only what the key changes.
    w.frame();
    w.sdl(keyEvent("Right", true));  // the full key press is stronger than the half tilt
    EXPECT_EQ(w.frame(), (Calls{"Move performed (1.00,0.00)"}));
    // No new axis event is sent: the stick's last position is remembered and takes over again at
    // half tilt.
    w.sdl(keyEvent("Right", false));
    EXPECT_EQ(w.frame(), (Calls{"Move performed (-0.50,0.00)"}));
    // About 0.03 of the full range, inside the dead zone, so it counts as no tilt at all and ends
    // the move.
    w.sdl(axisEvent(kFakePad, SDL_CONTROLLER_AXIS_LEFTX, 1000));
    EXPECT_EQ(w.frame(), (Calls{"Move canceled (0.00,0.00)"}));
}

TEST(InputActions, DpadMovesAndAControllerThatGoesAwayReleasesEverything) {
    InputWorld w;
    w.sdl(buttonEvent(kFakePad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true));
    w.sdl(buttonEvent(kFakePad, SDL_CONTROLLER_BUTTON_A, true));
    // Presses are heard in the order they came, Move before Jump. The removal below is a single
    // event that releases both, and there Jump is heard before Move.
    EXPECT_EQ(w.frame(), (Calls{"Move started (-1.00,0.00)", "Move performed (-1.00,0.00)",
                                "Jump started (1.00,0.00)", "Jump performed (1.00,0.00)"}));
    SDL_Event gone{};
    gone.type = SDL_CONTROLLERDEVICEREMOVED;
    // For a removal SDL puts the joystick's instance id here, the same id the button events carry.
    gone.cdevice.which = kFakePad;
    w.sdl(gone);
    EXPECT_EQ(w.frame(), (Calls{"Jump canceled (0.00,0.00)", "Move canceled (0.00,0.00)"}));
}

TEST(InputActions, ReplayLinesDriveMoveJumpAndTheScaleButtons) {
    InputWorld w;
    // An injected move is not put through the dead zone: 0.5 arrives as 0.50, where a stick tilted
    // that far would give (0.5-0.2)/0.8 = 0.375.
    w.input->injectMove({0.5f, 0});
    ASSERT_TRUE(w.input->injectButton("Jump", true));
    EXPECT_EQ(w.frame(), (Calls{"Move started (0.50,0.00)", "Move performed (0.50,0.00)",
                                "Jump started (1.00,0.00)", "Jump performed (1.00,0.00)"}));
    // A `scaleup` line is a press and a release within one frame.
    ASSERT_TRUE(w.input->injectButton("ScaleUp", true));
    ASSERT_TRUE(w.input->injectButton("ScaleUp", false));
    w.input->injectMove({0, 0});
    // Both changes are heard although the button is up again by the time the frame runs, so a
    // short press isn't lost.
    EXPECT_EQ(w.frame(), (Calls{"ScaleUp started (1.00,0.00)", "ScaleUp performed (1.00,0.00)",
                                "ScaleUp canceled (0.00,0.00)", "Move canceled (0.00,0.00)"}));
    LogCapture log;
    EXPECT_FALSE(w.input->injectButton("Move", true));  // a vector action is no button
    EXPECT_FALSE(w.input->injectButton("Fly", true));
    EXPECT_EQ(log.count(LogLevel::Error), 2);
}

TEST(InputActions, SubscriptionsSurviveRebindingAndCanBeRemoved) {
    InputWorld w;
    int jumps = 0;
    SubscriptionId id =
        w.input->subscribe("Jump", [&](const InputContext& c) { jumps += c.performed(); });
    std::string error;
    // Loads the same file again over the bindings in force; the press below must still reach the
    // handler subscribed before it.
    ASSERT_TRUE(w.input->loadBindings("input/bindings.json", error)) << error;
    w.input->injectButton("Jump", true);
    w.frame();
    EXPECT_EQ(jumps, 1);
    w.input->unsubscribe("Jump", id);
    // Jump is still held from above, so it must be released before a press can count as new.
    w.input->injectButton("Jump", false);
    w.input->injectButton("Jump", true);
    w.frame();
    EXPECT_EQ(jumps, 1);
    // An unknown action gives the id 0, which stands for no subscription.
    EXPECT_EQ(w.input->subscribe("Fly", [](const InputContext&) {}), 0u);
}

}  // namespace
}  // namespace engine
