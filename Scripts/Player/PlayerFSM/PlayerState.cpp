/*
 * Supplies what the states have in common: Enter and Exit keep the animator bool, the entry time
 * and the flags in step with being current, and the empty hooks are left to subclasses.
 */
#include "Player/PlayerFSM/PlayerState.h"

#include "Player/PlayerFSM/PlayerMoveController.h"
#include "engine/animation/animator.h"
#include "engine/core/runtime.h"

PlayerState::PlayerState(PlayerMoveController& player, PlayerStateMachine& stateMachine,
                         const PlayerData& playerData, std::string animBoolName)
    : player(&player),
      stateMachine(&stateMachine),
      playerData(&playerData),
      animBoolName(std::move(animBoolName)) {}

void PlayerState::Enter() {
    // Virtual, so a subclass's readings are fresh before the rest of its Enter runs.
    Dochecks();
    player->Anim()->setBool(animBoolName, true);
    startTime = now();
    isAnimationFinished = false;
    hasExited = false;
}

void PlayerState::Exit() {
    hasExited = true;
    player->Anim()->setBool(animBoolName, false);
}

void PlayerState::LogicUpdate() {}

void PlayerState::PhysicsUpdate() {
    Dochecks();
}

void PlayerState::Dochecks() {}

void PlayerState::AnimationTrigger() {}

void PlayerState::AnimationFinishedTrigger() {
    // Stays true until the next Enter clears it.
    isAnimationFinished = true;
}

float PlayerState::now() const {
    return static_cast<float>(player->runtime().time().time());
}
