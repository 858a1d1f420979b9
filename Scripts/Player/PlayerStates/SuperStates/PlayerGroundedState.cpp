/*
 * Handles the two ways off the ground before a subclass acts. A subclass calls this update first
 * and stops if hasExited is set, since the state may have changed inside it.
 */
#include "Player/PlayerStates/SuperStates/PlayerGroundedState.h"

#include "Player/PlayerFSM/PlayerMoveController.h"
#include "Player/PlayerInputHandler.h"
#include "Player/PlayerStates/SubStates/PlayerInAirState.h"
#include "Player/PlayerStates/SubStates/PlayerJumpState.h"

void PlayerGroundedState::Dochecks() {
    PlayerState::Dochecks();
    isGrounded = player->CheckGrounded();
}

void PlayerGroundedState::Enter() {
    PlayerState::Enter();
    player->JumpState().ResetJumpTimesLeft();
}

void PlayerGroundedState::Exit() {
    PlayerState::Exit();
}

void PlayerGroundedState::LogicUpdate() {
    PlayerState::LogicUpdate();
    if (hasExited) return;
    PlayerInputHandler& input = *player->InputHandler();
    // Tested before the ground, so a press in the frame the ground goes still counts as a ground
    // jump.
    if (input.JumpInput() && player->JumpState().CanJump()) {
        input.UseJumpInput();
        stateMachine->ChangeState(&player->JumpState());
    } else if (!isGrounded) {
        // Given only for a fall: a jump has already been counted, and the expiry would take
        // another.
        player->InAirState().StartCoyoteTime();
        stateMachine->ChangeState(&player->InAirState());
    }
}

void PlayerGroundedState::PhysicsUpdate() {
    PlayerState::PhysicsUpdate();
}
