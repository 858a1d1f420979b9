/*
 * Passes straight on to move or idle, unless the grounded logic has already left.
 */
#include "Player/PlayerStates/SubStates/PlayerLandState.h"

#include "Player/PlayerFSM/PlayerMoveController.h"
#include "Player/PlayerInputHandler.h"
#include "Player/PlayerStates/SubStates/PlayerIdleState.h"
#include "Player/PlayerStates/SubStates/PlayerMoveState.h"

void PlayerLandState::LogicUpdate() {
    PlayerGroundedState::LogicUpdate();
    // Without this check, a jump or fall just started would be replaced at once.
    if (hasExited) return;
    if (player->InputHandler()->NormInputX() != 0)
        stateMachine->ChangeState(&player->MoveState());
    else
        stateMachine->ChangeState(&player->IdleState());
}
