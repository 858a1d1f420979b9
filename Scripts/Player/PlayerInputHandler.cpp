#include "Player/PlayerInputHandler.h"

#include <cmath>

#include "UIDragClamp.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/input/player_input.h"

static engine::Registration<PlayerInputHandler> playerInputHandlerRegistration(
    "PlayerInputHandler",
    "The player's input state: direction, buffered jump press and jump release, ratio steps",
    [](auto& t) {
        t.field("inputHoldTime", &PlayerInputHandler::inputHoldTime,
                "seconds a jump press stays pending (the jump buffer)");
        // Plain operations for on-screen keys and other data that pass a flag or a value.
        t.op("OnJumpInput",
             static_cast<void (PlayerInputHandler::*)(bool)>(&PlayerInputHandler::OnJumpInput));
        t.op("UseJumpInput", &PlayerInputHandler::UseJumpInput);
    });

// The action callbacks: the bindings hand them the whole context.
static engine::InputOperations::Registration<PlayerInputHandler> playerInputHandlerInputOps(
    "PlayerInputHandler", {{"OnMoveInput", &PlayerInputHandler::OnMoveInput},
                           {"OnJumpInput", &PlayerInputHandler::OnJumpInput},
                           {"OnScaleUp", &PlayerInputHandler::OnScaleUp},
                           {"OnScaleDown", &PlayerInputHandler::OnScaleDown}});

void PlayerInputHandler::OnMoveInput(const engine::InputContext& context) {
    OnMoveInput(context.readVector());
}

void PlayerInputHandler::OnMoveInput(engine::Vec2 dir) {
    // Only x steers: the vector (x, 0) normalised, its x truncated to a whole number.
    const float length = std::fabs(dir.x);
    normInputX = length > kMinInputLength ? static_cast<int>(dir.x / length) : 0;
}

void PlayerInputHandler::OnJumpInput(const engine::InputContext& context) {
    if (context.performed())
        OnJumpInput(true);
    else if (context.canceled())
        OnJumpInput(false);
}

void PlayerInputHandler::OnJumpInput(bool pressed) {
    if (pressed && held) return;  // a press the player could not see the result of
    if (pressed) {
        jumpInput = true;
        jumpInputStop = false;
        jumpStartTime = static_cast<float>(runtime().time().time());
    } else {
        // A release leaves a pending press alone: a tap before the jump starts gives a cut jump.
        jumpInputStop = true;
    }
}

void PlayerInputHandler::OnScaleUp(const engine::InputContext& context) {
    if (context.performed()) scale(true);
}

void PlayerInputHandler::OnScaleDown(const engine::InputContext& context) {
    if (context.performed()) scale(false);
}

void PlayerInputHandler::scale(bool up) {
    if (held) return;  // the player would not see the change
    // Looked up at every press: the selector belongs to the level's interface, not to us.
    engine::GameObject* slider = runtime().find("ResolutionSlider");
    UIDragClamp* clamp = slider ? slider->getComponent<UIDragClamp>() : nullptr;
    if (!clamp) {
        engine::log::error(
            "PlayerInputHandler: no ratio selector (an object \"ResolutionSlider\" with a "
            "UIDragClamp) in the scene");
        return;
    }
    if (up)
        clamp->ScaleUp();
    else
        clamp->ScaleDown();
}

void PlayerInputHandler::onFirstFrame() {
    if (const auto* input = runtime().service<engine::InputSystem>())
        OnMoveInput(input->value(engine::InputSystem::kMoveAction));
}

void PlayerInputHandler::onFrame() {
    if (jumpInput && static_cast<float>(runtime().time().time()) > jumpStartTime + inputHoldTime)
        jumpInput = false;
}
