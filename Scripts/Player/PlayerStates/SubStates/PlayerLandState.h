// The frame of touching down: jumps are restored on entry, and the first update always leaves
// (to a pending jump, into the air if the ground went, else to move or idle). No velocity is
// written here, so the speed carried from the air lasts until the next state writes one.
#pragma once

#include "Player/PlayerStates/SuperStates/PlayerGroundedState.h"

class PlayerLandState : public PlayerGroundedState {
  public:
    using PlayerGroundedState::PlayerGroundedState;

    /// Grounded logic, then move with a direction, else idle.
    void LogicUpdate() override;
    const char* Name() const override { return "PlayerLandState"; }
};
