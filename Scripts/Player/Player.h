// The player as a character of the level: a hazard's hit stops it, plays the death animation
// and restarts the level; a ratio change re-skins it with a cross-fade through its ghost
// "PlayerTransitionShower" (a second rendering that shows the previous ratio's look while it
// fades out); a pause stops its movement; the key floaters show the keys it carries.
#pragma once

#include "GameData.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/task.h"

namespace engine {
class Animator;
}
class PlayerMoveController;

class Player : public engine::Component {
  public:
    /// The sound key of a hit.
    static constexpr const char* kHitSound = "11";
    /// The animator state of the death animation; its clip's end event calls OnDeathAnimFinish.
    static constexpr const char* kHitState = "Hit";
    /// The name of the ghost child.
    static constexpr const char* kGhostName = "PlayerTransitionShower";

    /// Shown while a gold key is carried; set in scene data.
    engine::GameObject* keyFloaterGold = nullptr;
    /// Shown while a silver key is carried; set in scene data.
    engine::GameObject* keyFloaterSilver = nullptr;

    /// Hit by a hazard: once per life, stops the player, plays "11" and the "Hit" animation.
    void OnHit();
    /// End of the "Hit" animation: the level restarts.
    void OnDeathAnimFinish();
    /// Shows or hides the gold key floater.
    void EnableKeyFloaterGold(bool enable);
    /// Shows or hides the silver key floater.
    void EnableKeyFloaterSilver(bool enable);
    /// Pause handler: movement stops while paused and resumes after.
    void OnPauseStateChanged(void* sender, const PauseStateChangedEventArgs& args);
    /// Ratio handler: takes the new look; a real change also fades the old one out on the ghost.
    void OnResolutionRatioChanged(void* sender, const ResolutionRatioChangedEventArgs& args);
    /// The player's cross-fade: the ghost (fromObj) from alpha 1 down, the player (toObj) from
    /// 0 up to exactly 1, 25 steps 0.02 s apart, the ghost mirroring the player's parameters
    /// (all but "resolutionRatio") so it keeps animating in step.
    engine::Task PlayTransitionAnim(engine::GameObject* fromObj, engine::GameObject* toObj);

    /// True once hit in this life.
    bool IsHit() const { return ishit; }
    /// The ghost child, or null when the player has none.
    engine::GameObject* TransitionShower() const { return playerTransitionShower; }

    void onCreated() override;
    void onDestroyed() override;

  private:
    bool ishit = false;
    engine::GameObject* playerTransitionShower = nullptr;
    PlayerMoveController* playerMoveController = nullptr;
    engine::Animator* animator = nullptr;
    engine::Animator* ghostAnimator = nullptr;
    engine::SubscriptionId ratioSubscription = 0;
    engine::SubscriptionId pauseSubscription = 0;
};
