// Running on the ground at a constant speed: no acceleration, no deceleration. Releasing the
// direction stops the player at the next physics step and idles it at the next frame.
#pragma once

#include "Player/PlayerStates/SuperStates/PlayerGroundedState.h"

class PlayerMoveState : public PlayerGroundedState {
  public:
    using PlayerGroundedState::PlayerGroundedState;

    /// Grounded logic, then the player turns to the input, and no input idles it.
    void LogicUpdate() override;
    /// Ground test, then the horizontal velocity = movementVelocity x input.
    void PhysicsUpdate() override;
    const char* Name() const override { return "PlayerMoveState"; }
};
