// A door locked by one gold key. Once its key is taken, the player touching the door at any
// ratio opens it: both of its colliders go and it plays "9", shows its open look and hides the
// player's gold floater. A door that needs no key opens on its first frame the same way but
// keeps its colliders, since only the touch with the key removes them.
#pragma once

#include "Items/LockElement.h"

namespace engine {
class BoxCollider2D;
class CapsuleCollider2D;
}  // namespace engine

class LockedDoor : public LockElement {
  public:
    /// One of its two colliders; found on its own object.
    engine::CapsuleCollider2D* boxCollider1 = nullptr;
    /// The other one; found on its own object.
    engine::BoxCollider2D* boxCollider2 = nullptr;

    void onTriggerStay(engine::Collider2D& other) override;

  protected:
    void FindParts() override;
    const char* Kind() const override { return "door"; }
    void OnUnlocked() override;
};
