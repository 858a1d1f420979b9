/*
 * Ties the player's life to the level: creation looks up the move controller, the animator and the
 * ghost child, then subscribes to the pause and ratio events of GameData, and destruction drops
 * both subscriptions. A hit sets the ishit latch, halts the body and starts the death state, and
 * the restart waits for OnDeathAnimFinish. Hit and pause both act on movement through one shared
 * flag, moveEnabled on the controller, so the last write wins. A ratio change goes to the player's
 * animator first and then, if the value differs, to the ghost and a fade task.
 */
#include "Player/Player.h"

#include "Assists.h"
#include "Audio/SoundManager.h"
#include "LevelManager.h"
#include "Player/PlayerFSM/PlayerMoveController.h"
#include "Player/PlayerReveal.h"
#include "PlayerCrossFade.h"
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/core/trace.h"

static engine::Registration<Player> playerRegistration(
    "Player", "The player character: hit and restart, ratio re-skin with its ghost, key floaters",
    [](auto& t) {
        t.field("keyFloaterGold", &Player::keyFloaterGold,
                "the object shown while a gold key is carried");
        t.field("keyFloaterSilver", &Player::keyFloaterSilver,
                "the object shown while a silver key is carried");
        t.op("OnHit", &Player::OnHit);
        t.op("OnDeathAnimFinish", &Player::OnDeathAnimFinish);
        t.op("EnableKeyFloaterGold", &Player::EnableKeyFloaterGold);
        t.op("EnableKeyFloaterSilver", &Player::EnableKeyFloaterSilver);
    });

namespace {
const char* const kRatioParameter = "resolutionRatio";
const char* const kAlphaParameter = "alpha";

// An animator on a child (the ghost) is created after us; its controller is loaded now so
// that what we set on it at creation sticks.
void loadControllerNow(engine::Animator& a) {
    // Skipped when a controller is already loaded, so parameters set on it earlier are kept, and
    // when no controller is named.
    if (!a.controllerAsset() && !a.controller.empty()) a.setController(a.controller);
}
}  // namespace

// A missing component is logged but does not stop the setup, which is why the other methods test
// these pointers before using them.
void Player::onCreated() {
    ishit = false;
    playerMoveController = gameObject().getComponent<PlayerMoveController>();
    animator = gameObject().getComponent<engine::Animator>();
    if (!playerMoveController || !animator)
        engine::log::error("Player on \"" + gameObject().path() +
                           "\": needs a PlayerMoveController and an Animator on the same object");
    if (playerMoveController) playerMoveController->moveEnabled = true;
    if (animator) loadControllerNow(*animator);

    playerTransitionShower = gameObject().findChild(kGhostName);
    ghostAnimator =
        playerTransitionShower ? playerTransitionShower->getComponent<engine::Animator>() : nullptr;
    if (!ghostAnimator) {
        engine::log::error("Player on \"" + gameObject().path() + "\": needs a child \"" +
                           kGhostName + "\" with an Animator (the ratio cross-fade's ghost)");
    } else {
        loadControllerNow(*ghostAnimator);
        // The ghost starts fully transparent and is seen only once a ratio change fades it.
        ghostAnimator->setFloat(kAlphaParameter, 0);
    }
    if (keyFloaterGold) keyFloaterGold->setActive(false);
    if (keyFloaterSilver) keyFloaterSilver->setActive(false);

    GameData& data = GameData::Instance();
    // The handlers capture this, so the returned ids must be kept for onDestroyed to unsubscribe
    // with.
    ratioSubscription = data.ResolutionRatioChangedEvent.subscribe(
        [this](void* sender, const ResolutionRatioChangedEventArgs& args) {
            OnResolutionRatioChanged(sender, args);
        });
    pauseSubscription = data.PauseStateChangedEvent.subscribe(
        [this](void* sender, const PauseStateChangedEventArgs& args) {
            OnPauseStateChanged(sender, args);
        });
}

// Without this, the next pause or ratio event would call a handler on a destroyed component.
void Player::onDestroyed() {
    GameData& data = GameData::Instance();
    data.ResolutionRatioChangedEvent.unsubscribe(ratioSubscription);
    data.PauseStateChangedEvent.unsubscribe(pauseSubscription);
}

// The rejecting tests come before anything is written, so a hit refused by the assist or the
// reveal leaves ishit false and a later one can still count.
void Player::OnHit() {
    if (ishit) return;
    if (Assists::invincible(runtime())) return;  // the assist: hazards leave the player unhurt
    // Not hurt before it can be seen: the old scene's picture still lies over it.
    if (const auto* reveal = gameObject().getComponent<PlayerReveal>(); reveal && reveal->Holding())
        return;
    ishit = true;
    engine::trace::event("hit");
    if (SoundManager* sound = SoundManager::Instance()) sound->SceneEffectPlayStr(kHitSound);
    if (playerMoveController) {
        // Both steps are needed: clearing the flag keeps the current state from writing velocity
        // again, and the zero vector removes the speed the body already has.
        playerMoveController->moveEnabled = false;
        playerMoveController->SetVelocity(0, engine::Vec2{0, 0});
    }
    if (animator) animator->play(kHitState);
}

void Player::OnDeathAnimFinish() {
    LevelManager::Instance().RestartScene();
}

void Player::EnableKeyFloaterGold(bool enable) {
    if (keyFloaterGold) keyFloaterGold->setActive(enable);
}

void Player::EnableKeyFloaterSilver(bool enable) {
    if (keyFloaterSilver) keyFloaterSilver->setActive(enable);
}

void Player::OnPauseStateChanged(void*, const PauseStateChangedEventArgs& args) {
    // The hit is not looked at: resuming during the death animation lets the body move again
    // until the restart, as designed.
    if (playerMoveController) playerMoveController->moveEnabled = !args.IsPause;
}

void Player::OnResolutionRatioChanged(void*, const ResolutionRatioChangedEventArgs& args) {
    if (!animator) return;
    animator->setFloat(kRatioParameter, static_cast<float>(args.CurResolutionRatio));
    // Full alpha is set even when no fade follows, so the player is opaque after an event that
    // repeats the same ratio.
    animator->setFloat(kAlphaParameter, 1);
    if (args.PrevResolutionRatio == args.CurResolutionRatio || !ghostAnimator) return;
    // The ghost needs the old ratio set here because the fade copies every parameter except this
    // one. For a change from 1 to 2, the player already shows 2 while the ghost shows 1.
    ghostAnimator->setFloat(kRatioParameter, static_cast<float>(args.PrevResolutionRatio));
    // A running fade is not stopped: both step on and both end with the ghost hidden.
    startTask(PlayTransitionAnim(playerTransitionShower, &gameObject()));
}

engine::Task Player::PlayTransitionAnim(engine::GameObject* fromObj, engine::GameObject* toObj) {
    // The shared player variant of the ratio cross-fade.
    return PlayerCrossFade::Play(fromObj, toObj);
}
