// A silver lock opened by one silver key. Once its key is taken, the player touching it at any
// of the five ratios opens it: it plays "9", shows its open look, hides the player's silver
// floater, releases the key lock of its gate and has its circuit check itself again, which
// connects it at once at 1, 2 or 4. A lock that needs no key opens on its first frame.
#pragma once

#include "Items/LockElement.h"

class Circuit;
class MechanicalGate;

class SilverLock : public LockElement {
  public:
    /// The gate whose key lock this releases; level data.
    MechanicalGate* mechanicalGate = nullptr;
    /// The circuit that checks itself again once the lock is open; level data.
    Circuit* circuit = nullptr;

    void onTriggerStay(engine::Collider2D& other) override;

  protected:
    void FindParts() override;
    const char* Kind() const override { return "lock"; }
    void OnUnlocked() override;
};
