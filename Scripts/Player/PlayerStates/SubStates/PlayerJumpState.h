// The instant of a jump: the upward velocity, the jump sound, one jump counted, and at the
// next update the hand-over to the in-air state (or back to idle when a low ceiling stopped
// the rise at once). It also keeps the number of jumps left before the next landing.
#pragma once

#include "Player/PlayerStates/SuperStates/PlayerAbilityState.h"

class PlayerJumpState : public PlayerAbilityState {
  public:
    /// The sound key of a jump.
    static constexpr const char* kJumpSound = "15";

    PlayerJumpState(PlayerMoveController& player, PlayerStateMachine& stateMachine,
                    const PlayerData& playerData, std::string animBoolName);

    /// Sound, jumpVelocity upwards, "yVelocity", the ability entry, one jump counted, the
    /// in-air state told a jump is rising, and the ability marked done.
    void Enter() override;
    const char* Name() const override { return "PlayerJumpState"; }

    /// True while a jump is left.
    bool CanJump() const { return jumpTimesLeft > 0; }
    /// One jump fewer (coyote time running out forfeits the ground jump).
    void DecreaseJumpTimesLeft() { --jumpTimesLeft; }
    /// Every jump back (every arrival on the ground).
    void ResetJumpTimesLeft();
    /// Jumps still available before the next landing.
    int JumpTimesLeft() const { return jumpTimesLeft; }

  private:
    int jumpTimesLeft;
};
