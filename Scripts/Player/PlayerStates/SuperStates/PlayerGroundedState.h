// The shared rules of the states on the ground (idle, move, land): test the ground, restore
// every jump on arrival, start a pending jump, and drop into the air with coyote time when the
// ground is gone.
#pragma once

#include "Player/PlayerFSM/PlayerState.h"

class PlayerGroundedState : public PlayerState {
  public:
    using PlayerState::PlayerState;

    /// The ground test; the grounded logic uses the result of the last one.
    void Dochecks() override;
    /// Base entry, then all jumps restored.
    void Enter() override;
    void Exit() override;
    /// A pending jump with jumps left starts the jump; else no ground starts the fall with
    /// coyote time; else the subclass carries on (after checking hasExited).
    void LogicUpdate() override;
    void PhysicsUpdate() override;

    /// The result of the last ground test.
    bool IsGrounded() const { return isGrounded; }

  protected:
    bool isGrounded = false;
};
