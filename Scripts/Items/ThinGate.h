// A thin gate: solid only at ratios above its threshold; at the coarser ones it is too thin to
// be there at all. It never hurts.
#pragma once

#include "Items/RatioElement.h"

namespace engine {
class BoxCollider2D;
}

class ThinGate : public RatioElement {
  public:
    /// Look per ratio; level data.
    SpriteTable sprites;
    /// The gate is solid only at ratios above this one; level data (0: solid at every ratio).
    int disappearThreshold = 0;
    /// Its solid body; found on its own object.
    engine::BoxCollider2D* boxCollider2D = nullptr;

  protected:
    void FindParts() override;
    void OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args) override;
    TableRef TableInForce() override { return {&sprites, "sprites"}; }

  private:
    void PlayTransitionAnim(int curResolutionRatio, int prevResolutionRatio);
};
