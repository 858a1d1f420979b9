// A key floater: the little key that follows the player while a key of its colour is carried.
// The player owns one per colour and shows or hides it. While shown, every frame pulls it
// towards a point above the player with a spring force: vertically in proportion to the gap,
// horizontally only by what lies beyond maxDistance. It keeps taking the look of each ratio
// while hidden, so it shows the current look when it is next shown; it never fades while
// hidden.
#pragma once

#include "Items/RatioElement.h"

namespace engine {
class RigidBody2D;
class Transform;
}  // namespace engine

class KeyFloater : public RatioElement {
  public:
    /// Height above the player's position that the floater seeks; level data.
    float floatHeight = 0;
    /// Vertical spring factor; level data.
    float yScaler = 0;
    /// Horizontal spring factor; level data.
    float xScaler = 0;
    /// Horizontal distance from the player within which no horizontal force acts; level data.
    float maxDistance = 0;
    /// Its look per ratio; level data.
    SpriteTable sprites;
    /// What it follows: the transform of the first Player of the scene.
    engine::Transform* player = nullptr;
    /// Moved by forces only; found on its own object.
    engine::RigidBody2D* rigidbody2D = nullptr;

    /// The force that pulls a floater at f towards a player at p.
    engine::Vec2 PullForce(engine::Vec3 p, engine::Vec3 f) const;

    void onFrame() override;

  protected:
    void FindParts() override;
    void OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args) override;
    TableRef TableInForce() override { return {&sprites, "sprites"}; }

  private:
    void PlayTransitionAnim(int curResolutionRatio, int prevResolutionRatio);
};
