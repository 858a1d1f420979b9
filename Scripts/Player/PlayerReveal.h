// Keeps the player from acting before it can be seen. After a scene switch the new scene is
// first hidden (the load, then the old scene's picture laid over it) and the wipe uncovers it
// from the right; a player starting on the left stays under the old picture for a couple of
// seconds. Until the wipe's cut has passed the player, the player's body takes no part in the
// physics (nothing moves it or hurts it) and its input is held back; a direction held meanwhile
// acts as soon as the player shows.
#pragma once

#include "engine/core/object.h"

namespace engine {
class Camera;
class RigidBody2D;
}  // namespace engine
class PlayerInputHandler;
class SceneTransitionShower;

class PlayerReveal : public engine::Component {
  public:
    /// How much of the screen's width past the player the cut must be before it shows: its
    /// sprite's half width and a little more.
    float margin = 0.04f;

    /// True while the player is held back.
    bool Holding() const { return holding_; }

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;

  private:
    bool hidden() const;
    void hold(bool on);

    engine::RigidBody2D* body_ = nullptr;
    PlayerInputHandler* input_ = nullptr;
    SceneTransitionShower* wipe_ = nullptr;
    const engine::Camera* camera_ = nullptr;  // the scene's cameras live as long as the player
    bool holding_ = false;
    bool bodyWasSimulated_ = true;
};
