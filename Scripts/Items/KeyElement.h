// What the gold and the silver key share: the player standing on one at ratio 16 takes it (at
// any other ratio it cannot be taken). Taking it plays "14", shows the player's floater of the
// key's colour and tells the key's lock that its key is taken; the key's place then shows its
// taken look. Its "Indicator" child hints at it while it can be taken.
#pragma once

#include "Items/RatioElement.h"

class KeyElement : public RatioElement {
  public:
    /// The sound of a key taken.
    static constexpr const char* kTakeSound = "14";
    /// The only ratio at which a key can be taken.
    static constexpr int kTakeRatio = 16;

    /// The key's look per ratio; level data.
    SpriteTable sprites;
    /// The look of the key's place once taken; level data.
    SpriteTable noKeySprites;
    /// Whose floater to show; the first Player of the scene.
    Player* player = nullptr;
    /// Hint shown at ratio 16 while the key can be taken; the child "Indicator".
    engine::GameObject* indicator = nullptr;
    /// The key was taken.
    bool used = false;

    void onTriggerStay(engine::Collider2D& other) override;

  protected:
    void FindParts() override;
    void OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args) override;
    TableRef TableInForce() override;

    /// The key's colour in the trace ("gold", "silver").
    virtual const char* Colour() const = 0;
    /// Reports the key's lock as missing when it is not set.
    virtual void FindLock() = 0;
    /// Shows the player's floater of the key's colour and tells the lock its key is taken.
    virtual void HandOver() = 0;

  private:
    void GetKey();
    void PlayTransitionAnim(int curResolutionRatio, int prevResolutionRatio);
};
