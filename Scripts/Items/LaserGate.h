// A laser gate: live at ratios 8 and 16, where it hurts the player on every physics step the
// player stays inside its trigger area; dead (harmless to cross) at 1, 2 and 4.
#pragma once

#include "Items/RatioElement.h"

class LaserGate : public RatioElement {
  public:
    /// Look per ratio; level data.
    SpriteTable sprites;
    /// The one it hurts; the first Player of the scene.
    Player* player = nullptr;

    /// True at the ratios where the laser is live.
    static bool HurtsAt(int ratio) { return ratio == 8 || ratio == 16; }

    void onTriggerStay(engine::Collider2D& other) override;

  protected:
    void FindParts() override;
    void OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args) override;
    TableRef TableInForce() override { return {&sprites, "sprites"}; }

  private:
    void PlayTransitionAnim(int curResolutionRatio, int prevResolutionRatio);
};
