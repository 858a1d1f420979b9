// The level background's parallax drift: every frame in which the player moved, the background
// slides a fixed distance per second in the direction of that movement, held inside the box
// spanned by two corner objects.
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"

class BackGroundMove : public engine::Component {
  public:
    /// Upper-right corner of the box that holds the background's position.
    engine::GameObject* UpRightTransform = nullptr;
    /// Lower-left corner of that box.
    engine::GameObject* DownLeftTransform = nullptr;
    /// The player whose movement drives the drift.
    engine::GameObject* Player = nullptr;
    /// Drift speed in world units per second of scaled time.
    float MoveRatio = 0;
    /// The player's position at the end of the previous frame.
    engine::Vec3 lastPosition{};

    void onFirstFrame() override;
    void onFrame() override;

  private:
    bool ready();
    bool reported_ = false;
};
