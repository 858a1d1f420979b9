// A small spike: it hurts only at ratio 16 (on every physics step of a touch); at 2 it is
// passable (no collider) and at 1, 4 and 8 a harmless block.
#pragma once

#include "Items/RatioElement.h"

namespace engine {
class BoxCollider2D;
}

class SmallSpike : public RatioElement {
  public:
    /// Look per ratio; level data.
    SpriteTable sprites;
    /// Its solid body; found on its own object.
    engine::BoxCollider2D* boxCollider2D = nullptr;
    /// The one it hurts; the first Player of the scene.
    Player* player = nullptr;

    /// True at the ratios where touching it hurts.
    static bool HurtsAt(int ratio) { return ratio == 16; }

    void onCollisionStay(const engine::Collision2D& collision) override;

  protected:
    void FindParts() override;
    void OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args) override;
    TableRef TableInForce() override { return {&sprites, "sprites"}; }

  private:
    void PlayTransitionAnim(int curResolutionRatio, int prevResolutionRatio);
};
