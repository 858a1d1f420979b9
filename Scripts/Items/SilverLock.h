// A silver lock opened by one silver key. Once its key is taken, the player touching it at any
// of the five ratios opens it: it plays "9", shows its open look, hides the player's silver
// floater, releases the key lock of its gate and has its circuit check itself again, which
// connects it at once at 1, 2 or 4. A lock that needs no key opens on its first frame.
#pragma once

#include "Items/RatioElement.h"

class Circuit;
class MechanicalGate;

class SilverLock : public RatioElement {
  public:
    /// The sound of a lock opening.
    static constexpr const char* kUnlockSound = "9";

    /// Look per ratio while locked; level data.
    SpriteTable lockedSprites;
    /// Look per ratio once open; level data.
    SpriteTable unlockedSprites;
    /// False: the lock opens on its first frame; level data.
    bool isNeedkey = true;
    /// Its key was taken.
    bool hasKey = false;
    /// The lock still holds.
    bool locked = true;
    /// Whose silver floater to hide; the first Player of the scene.
    Player* player = nullptr;
    /// The gate whose key lock this releases; level data.
    MechanicalGate* mechanicalGate = nullptr;
    /// The circuit that checks itself again once the lock is open; level data.
    Circuit* circuit = nullptr;

    /// Its key was taken: the next touch opens the lock.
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
