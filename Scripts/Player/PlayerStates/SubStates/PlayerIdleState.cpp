/*
 * Stops the player on entry and at physics steps, and hands over to the move state when a
 * direction is given.
 */
#include "Player/PlayerStates/SubStates/PlayerIdleState.h"

#include "Player/PlayerFSM/PlayerMoveController.h"
#include "Player/PlayerInputHandler.h"
#include "Player/PlayerStates/SubStates/PlayerMoveState.h"

void PlayerIdleState::Enter() {
    PlayerGroundedState::Enter();
    player->SetVelocityX(0);
}

void PlayerIdleState::LogicUpdate() {
    PlayerGroundedState::LogicUpdate();
    // The grounded logic may already have left for a jump or a fall; going on would change state a
    // second time.
    if (hasExited) return;
    if (player->InputHandler()->NormInputX() != 0) stateMachine->ChangeState(&player->MoveState());
}

void PlayerIdleState::PhysicsUpdate() {
    PlayerGroundedState::PhysicsUpdate();
    if (hasExited) return;
    player->SetVelocity(0, engine::Vec2{0, 0});
}
