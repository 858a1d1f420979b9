/*
 * Waits for a subclass to set isAbilityDone, then chooses the next state from the ground test and
 * the vertical speed.
 */
#include "Player/PlayerStates/SuperStates/PlayerAbilityState.h"

#include "Player/PlayerFSM/PlayerMoveController.h"
#include "Player/PlayerStates/SubStates/PlayerIdleState.h"
#include "Player/PlayerStates/SubStates/PlayerInAirState.h"
#include "engine/physics/rigid_body.h"

void PlayerAbilityState::Dochecks() {
    PlayerState::Dochecks();
    isGrounded = player->CheckGrounded();
}

void PlayerAbilityState::Enter() {
    PlayerState::Enter();
    // The same state object is entered again and again, so the flag is still true from the last
    // use.
    isAbilityDone = false;
}

void PlayerAbilityState::Exit() {
    PlayerState::Exit();
}

void PlayerAbilityState::LogicUpdate() {
    PlayerState::LogicUpdate();
    if (!isAbilityDone) return;
    // The ground may still be felt right after take-off, so the speed decides: rising at 5 goes to
    // the air, 0 goes to idle.
    if (isGrounded && player->Rb()->velocity().y <= kMaxGroundedRiseSpeed)
        stateMachine->ChangeState(&player->IdleState());
    else
        stateMachine->ChangeState(&player->InAirState());
}

void PlayerAbilityState::PhysicsUpdate() {
    PlayerState::PhysicsUpdate();
}
