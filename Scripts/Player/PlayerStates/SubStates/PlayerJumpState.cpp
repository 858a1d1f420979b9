/*
 * Does the whole jump inside Enter and leaves the hand-over to the inherited update. The jump
 * count kept here is shared: grounded states refill it, and the in-air state lowers it when coyote
 * time runs out.
 */
#include "Player/PlayerStates/SubStates/PlayerJumpState.h"

#include "Assists.h"
#include "Audio/SoundManager.h"
#include "Player/Data/PlayerData.h"
#include "Player/PlayerFSM/PlayerMoveController.h"
#include "Player/PlayerStates/SubStates/PlayerInAirState.h"
#include "engine/animation/animator.h"
#include "engine/physics/rigid_body.h"

// The starting count leaves out the assist's extra jumps; the first entry into a grounded state
// adds them.
PlayerJumpState::PlayerJumpState(PlayerMoveController& player, PlayerStateMachine& stateMachine,
                                 const PlayerData& playerData, std::string animBoolName)
    : PlayerAbilityState(player, stateMachine, playerData, std::move(animBoolName)),
      jumpTimesLeft(playerData.maxJumpTimes) {}

void PlayerJumpState::Enter() {
    if (SoundManager* sound = SoundManager::Instance()) sound->SceneEffectPlayStr(kJumpSound);
    player->SetVelocityY(playerData->jumpVelocity);
    player->Anim()->setFloat("yVelocity", player->Rb()->velocity().y);
    PlayerAbilityState::Enter();
    DecreaseJumpTimesLeft();
    player->InAirState().SetIsJumping();
    // Must come after the base entry, which clears this flag; set earlier, it would be lost and
    // the inherited update would not leave the state.
    isAbilityDone = true;
}

void PlayerJumpState::ResetJumpTimesLeft() {
    // The air-jump assist adds jumps beyond the player's own.
    jumpTimesLeft = playerData->maxJumpTimes + Assists::extraAirJumps(player->runtime());
}
