// Everything between leaving the ground and touching it again: air control, the jump cut
// (releasing the button early cuts the rise), coyote time (a short grace after walking off an
// edge during which the ground jump is still there), jumps in the air, and landing.
#pragma once

#include "Player/PlayerFSM/PlayerState.h"

class PlayerInAirState : public PlayerState {
  public:
    /// Landing needs the vertical speed at most this (so touching a ledge on the way up does
    /// not land); more lenient than the jump state's hand-over on purpose.
    static constexpr float kMaxLandingRiseSpeed = 0.03f;
    /// At most this vertical speed the rise of a jump is over and no cut applies.
    static constexpr float kMaxRiseEndSpeed = 0.01f;

    using PlayerState::PlayerState;

    /// A fresh ground test.
    void Dochecks() override;
    void Enter() override;
    void Exit() override;
    /// Every frame: ground test, input copied, coyote expiry, jump cut, then land, jump or turn.
    void LogicUpdate() override;
    /// Every physics step: ground test, air control, the velocity floats of the animator.
    void PhysicsUpdate() override;
    const char* Name() const override { return "PlayerInAirState"; }

    /// Called by a grounded state that drops into the air because the ground is gone.
    void StartCoyoteTime() { coyoteTime = true; }
    /// Called by the jump state on entry: a release now cuts the rise.
    void SetIsJumping() { isJumping = true; }

    bool IsGrounded() const { return isGrounded; }
    bool IsJumping() const { return isJumping; }
    bool CoyoteTime() const { return coyoteTime; }

  private:
    /// Past the window, the ground jump is forfeited (once per walk-off).
    void CheckCoyoteTime();
    /// While a jump rises, a release multiplies the upward speed once per release.
    void CheckJumpMultiplier();

    bool isGrounded = false;
    int xInput = 0;
    bool jumpInput = false;
    bool jumpInputStop = false;
    bool isJumping = false;
    bool coyoteTime = false;
};
