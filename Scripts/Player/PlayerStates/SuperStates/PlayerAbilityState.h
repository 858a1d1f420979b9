// The shared rules of a state that does one thing and hands over (the jump): once the ability
// is done, back to idle if still on the ground and not rising, else into the air.
#pragma once

#include "Player/PlayerFSM/PlayerState.h"

class PlayerAbilityState : public PlayerState {
  public:
    /// At most this vertical speed counts as "not rising" when an ability ends on the ground.
    static constexpr float kMaxGroundedRiseSpeed = 0.01f;

    using PlayerState::PlayerState;

    void Dochecks() override;
    /// Base entry, then the ability is not done yet.
    void Enter() override;
    void Exit() override;
    /// Leaves once the ability is done: to idle when grounded and vy <= kMaxGroundedRiseSpeed,
    /// else to the in-air state.
    void LogicUpdate() override;
    void PhysicsUpdate() override;

    bool IsGrounded() const { return isGrounded; }

  protected:
    bool isAbilityDone = false;
    bool isGrounded = false;
};
