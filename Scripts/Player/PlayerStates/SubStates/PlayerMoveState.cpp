/*
 * Drives the player sideways from the current input, turning it in the frame update and setting
 * its speed in the physics update.
 */
#include "Player/PlayerStates/SubStates/PlayerMoveState.h"

#include "Player/PlayerFSM/PlayerMoveController.h"
#include "Player/PlayerInputHandler.h"
#include "Player/PlayerStates/SubStates/PlayerIdleState.h"

void PlayerMoveState::LogicUpdate() {
    PlayerGroundedState::LogicUpdate();
    // After a jump or fall has begun, neither the turn nor the change to idle may follow.
    if (hasExited) return;
    const int xInput = player->InputHandler()->NormInputX();
    player->FlipIfNeed(xInput);
    if (xInput == 0) stateMachine->ChangeState(&player->IdleState());
}

void PlayerMoveState::PhysicsUpdate() {
    PlayerGroundedState::PhysicsUpdate();
    player->SetVelocityX(playerData->movementVelocity *
                         static_cast<float>(player->InputHandler()->NormInputX()));
}
