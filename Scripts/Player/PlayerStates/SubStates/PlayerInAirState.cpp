/*
 * Steers the player in the air and picks the way out: the land state, or another jump. The frame
 * update copies the input, settles coyote time and the jump cut, then chooses at most one of
 * landing, jumping and turning. The coyote and rising flags are set from outside, by the grounded
 * states and the jump state.
 */
#include "Player/PlayerStates/SubStates/PlayerInAirState.h"

#include <cmath>

#include "Player/Data/PlayerData.h"
#include "Player/PlayerFSM/PlayerMoveController.h"
#include "Player/PlayerInputHandler.h"
#include "Player/PlayerStates/SubStates/PlayerJumpState.h"
#include "Player/PlayerStates/SubStates/PlayerLandState.h"
#include "engine/animation/animator.h"
#include "engine/physics/rigid_body.h"

void PlayerInAirState::Dochecks() {
    PlayerState::Dochecks();
    isGrounded = player->CheckGrounded();
}

void PlayerInAirState::Enter() {
    PlayerState::Enter();
}

void PlayerInAirState::Exit() {
    PlayerState::Exit();
}

void PlayerInAirState::LogicUpdate() {
    PlayerState::LogicUpdate();
    Dochecks();
    if (hasExited) return;
    PlayerInputHandler& input = *player->InputHandler();
    xInput = input.NormInputX();
    jumpInput = input.JumpInput();
    jumpInputStop = input.JumpInputStop();

    // Expiry runs before the jump test below, so a press after the window no longer finds the
    // ground jump.
    CheckCoyoteTime();
    CheckJumpMultiplier();

    if (isGrounded && player->Rb()->velocity().y <= kMaxLandingRiseSpeed) {
        stateMachine->ChangeState(&player->LandState());
    } else if (jumpInput && player->JumpState().CanJump()) {
        // The jump state counts this jump itself; a flag left set would let the expiry take
        // another one.
        coyoteTime = false;
        input.UseJumpInput();
        stateMachine->ChangeState(&player->JumpState());
    } else if (xInput != 0 && xInput != player->FacingDirection()) {
        player->Flip();
    }
}

void PlayerInAirState::PhysicsUpdate() {
    PlayerState::PhysicsUpdate();
    xInput = player->InputHandler()->NormInputX();
    // With no input this is 0, so no sideways speed is kept in the air.
    player->SetVelocityX(playerData->movementVelocity * static_cast<float>(xInput));
    const engine::Vec2 v = player->Rb()->velocity();
    player->Anim()->setFloat("xVelocity", std::fabs(v.x));
    player->Anim()->setFloat("yVelocity", v.y);
}

void PlayerInAirState::CheckCoyoteTime() {
    if (coyoteTime && now() > startTime + playerData->coyoteTime) {
        // Cleared so that the loss happens once: with 2 jumps left when the window ends, 1 remains
        // for the air.
        coyoteTime = false;
        player->JumpState().DecreaseJumpTimesLeft();
    }
}

void PlayerInAirState::CheckJumpMultiplier() {
    if (!isJumping) return;
    const float vy = player->Rb()->velocity().y;
    if (vy <= kMaxRiseEndSpeed) {
        isJumping = false;
    } else if (jumpInputStop) {
        // isJumping stays set, so using up the release is what keeps the next frame from cutting
        // again. With a multiplier of 0.5, a rise of 10 would otherwise go to 5, then 2.5.
        player->InputHandler()->UseJumpInputStop();
        player->SetVelocityY(vy * playerData->variableJumpHeightMultiplier);
    }
}
