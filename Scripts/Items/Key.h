// A gold key: the player standing on it at ratio 16 takes it (at any other ratio it cannot be
// taken). Taking it plays "14", shows the player's gold key floater and tells its door that
// its key is taken; the key's place then shows its taken look. Its "Indicator" child hints at
// it while it can be taken.
#pragma once

#include "Items/RatioElement.h"

class LockedDoor;

class Key : public RatioElement {
  public:
    /// The sound of a key taken.
    static constexpr const char* kTakeSound = "14";
    /// The only ratio at which a key can be taken.
    static constexpr int kTakeRatio = 16;

    /// The key's look per ratio; level data.
    SpriteTable sprites;
    /// The look of the key's place once taken; level data.
    SpriteTable noKeySprites;
    /// The one door this key opens; level data.
    LockedDoor* lockedDoor = nullptr;
    /// Whose gold floater to show; the first Player of the scene.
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

  private:
    void GetKey();
    void PlayTransitionAnim(int curResolutionRatio, int prevResolutionRatio);
};
