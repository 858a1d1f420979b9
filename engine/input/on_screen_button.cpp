/*
 * Turns the touches that the interface hands to a key into input for InputSystem and into calls of
 * its bound operations. A press records the pointer that holds the key, and only that pointer's
 * release, or the key being disabled, ends the hold. Both ways out clear the holder, release the
 * action and run onRelease, in that order.
 */
#include "engine/input/on_screen_button.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/input/link.h"

namespace engine {

static Registration<OnScreenButton> onScreenButtonRegistration(
    "OnScreenButton",
    "A touch key that drives an input action and calls operations on press and release",
    [](auto& t) {
        t.field("action", &OnScreenButton::action,
                "the input action held while pressed (may be empty)");
        t.field("moveValue", &OnScreenButton::moveValue,
                "for a vector action: the value it adds while held, e.g. [-1, 0] for left");
        t.field("onPress", &OnScreenButton::onPress, "operations called when pressed");
        t.field("onRelease", &OnScreenButton::onRelease, "operations called when released");
    });
void input_link::onScreenButton() {}

void OnScreenButton::onEnable() {
    if (!runtime().application().isMobile) gameObject().setActive(false);
}

void OnScreenButton::onDisable() {
    if (!isHeld()) return;
    // Cleared before the operations run, so if one of them disables this object again, the check
    // above returns and onRelease does not run twice.
    heldBy_ = -1;
    drive(false);
    invokeAll(runtime(), onRelease);
}

void OnScreenButton::drive(bool down) {
    if (action.empty()) return;
    auto* input = runtime().service<InputSystem>();
    if (!input) return;
    // The object's id names the source, so two keys on one action count separately. A vector key
    // lets go by sending zero.
    bool ok = input->kindOf(action) == ActionKind::Vector
                  ? input->moveOnScreen(action, gameObject().id(), down ? moveValue : Vec2{})
                  : input->pressOnScreen(action, gameObject().id(), down);
    // Reported on the press only, so a tap on a key with an unknown action logs one line, not two.
    if (!ok && down)
        log::error("\"" + gameObject().path() + "\": OnScreenButton: no input action \"" + action +
                   "\"");
}

void OnScreenButton::onPointerDown(const PointerEvent& e) {
    if (isHeld()) return;  // a second finger on a held key changes nothing
    heldBy_ = e.pointerId;
    drive(true);
    invokeAll(runtime(), onPress);
}

void OnScreenButton::onPointerUp(const PointerEvent& e) {
    if (heldBy_ != e.pointerId) return;
    heldBy_ = -1;
    drive(false);
    invokeAll(runtime(), onRelease);
}

}  // namespace engine
