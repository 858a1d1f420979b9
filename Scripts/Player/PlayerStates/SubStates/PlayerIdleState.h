// Standing still on the ground. Standing is enforced rather than left to friction: every
// physics step zeroes the velocity, so the player neither slides on slopes nor drifts.
#pragma once

#include "Player/PlayerStates/SuperStates/PlayerGroundedState.h"

class PlayerIdleState : public PlayerGroundedState {
  public:
    using PlayerGroundedState::PlayerGroundedState;

    /// Grounded entry, then the horizontal velocity stopped at once.
    void Enter() override;
    /// Grounded logic, then a direction moves to the move state.
    void LogicUpdate() override;
    /// Ground test, then the velocity zeroed in both axes.
    void PhysicsUpdate() override;
    const char* Name() const override { return "PlayerIdleState"; }
};
