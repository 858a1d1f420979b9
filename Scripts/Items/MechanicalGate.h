// A mechanical gate: it blocks the way while either of its two locks holds. A silver lock
// releases the key lock once and for good; a circuit holds or releases the circuit lock as it
// disconnects and connects. Every change of either lock brings its look and collider in line
// at once.
#pragma once

#include "Items/RatioElement.h"

namespace engine {
class BoxCollider2D;
}

class MechanicalGate : public RatioElement {
  public:
    /// Look per ratio while locked; level data.
    SpriteTable lockedSprites;
    /// Look per ratio while open; level data.
    SpriteTable unlockedSprites;
    /// The circuit lock holds; level data.
    bool lockedByCircuit = true;
    /// The key lock holds; level data. The circuit reads it.
    bool lockedByKey = true;
    /// Its solid body; found on its own object.
    engine::BoxCollider2D* boxCollider2D = nullptr;

    /// The circuit connected: the circuit lock is released.
    void UnlockByCircuit();
    /// The circuit disconnected: the circuit lock holds again.
    void LockByCircuit();
    /// The silver lock opened: the key lock is released (nothing sets it again).
    void UnlockByKey();
    /// Locked while either lock holds.
    bool IsLocked() const { return lockedByCircuit || lockedByKey; }

  protected:
    void FindParts() override;
    void OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args) override;
    TableRef TableInForce() override;

  private:
    bool CheckLocked();
    void PlayTransitionAnim(int curResolutionRatio, int prevResolutionRatio);
};
