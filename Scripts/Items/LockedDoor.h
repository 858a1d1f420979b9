// A door locked by one gold key. Once its key is taken, the player touching the door at any
// ratio opens it: both of its colliders go and it plays "9", shows its open look and hides the
// player's gold floater. A door that needs no key opens on its first frame the same way but
// keeps its colliders, since only the touch with the key removes them.
#pragma once

#include "Items/RatioElement.h"

namespace engine {
class BoxCollider2D;
class CapsuleCollider2D;
}  // namespace engine

class LockedDoor : public RatioElement {
  public:
    /// The sound of a lock opening.
    static constexpr const char* kUnlockSound = "9";

    /// One of its two colliders; found on its own object.
    engine::CapsuleCollider2D* boxCollider1 = nullptr;
    /// The other one; found on its own object.
    engine::BoxCollider2D* boxCollider2 = nullptr;
    /// Look per ratio while locked; level data.
    SpriteTable lockedSprites;
    /// Look per ratio once open; level data.
    SpriteTable unlockedSprites;
    /// False: the door opens on its first frame; level data.
    bool isNeedkey = true;
    /// Its key was taken.
    bool hasKey = false;
    /// The door is still locked.
    bool locked = true;
    /// Whose gold floater to hide; the first Player of the scene.
    Player* player = nullptr;

    /// Its key was taken: the next touch opens the door.
    void SetHasKey() { hasKey = true; }

    void onFirstFrame() override;
    void onTriggerStay(engine::Collider2D& other) override;

  protected:
    void FindParts() override;
    void OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args) override;
    TableRef TableInForce() override;

  private:
    void Unlock();
    void PlayTransitionAnim(int curResolutionRatio, int prevResolutionRatio);
};
