// A big spike: at ratio 1 it is passable (no collider), at 2 a harmless block to stand on, and
// at 4, 8 and 16 it hurts the player on every physics step of a touch.
#pragma once

#include "Items/RatioElement.h"

namespace engine {
class BoxCollider2D;
}

class BigSpike : public RatioElement {
  public:
    /// Look per ratio; level data.
    SpriteTable sprites;
    /// Its solid body; found on its own object.
    engine::BoxCollider2D* boxCollider2D = nullptr;
    /// The one it hurts; the first Player of the scene.
    Player* player = nullptr;

    /// True at the ratios where touching it hurts.
    static bool HurtsAt(int ratio) { return ratio == 4 || ratio == 8 || ratio == 16; }

    void onCollisionStay(const engine::Collision2D& collision) override;

  protected:
    void FindParts() override;
    void OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args) override;
    TableRef TableInForce() override { return {&sprites, "sprites"}; }

  private:
    void PlayTransitionAnim(int curResolutionRatio, int prevResolutionRatio);
};
