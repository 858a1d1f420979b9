// Lava: the player who enters its trigger area is hurt, at every ratio. Staying in it, or a
// ratio change while inside, does not hurt again. It has no look per ratio: its picture is
// part of the ratio maps.
#pragma once

#include "engine/core/object.h"

namespace engine {
class BoxCollider2D;
}
class Player;

class LavaTilemap : public engine::Component {
  public:
    /// Found on its own object; no rule uses it (any trigger collider of the object senses).
    engine::BoxCollider2D* boxCollider2D = nullptr;
    /// The one it hurts; the first Player of the scene.
    Player* player = nullptr;

    /// True at the ratios where lava hurts: all five.
    static bool HurtsAt(int ratio);

    void onCreated() override;
    void onTriggerEnter(engine::Collider2D& other) override;

  private:
    bool inert_ = false;
};
