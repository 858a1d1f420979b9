// What the gold door and the silver lock share: locked until its key is taken and the player
// touches it (or from its first frame, when it needs no key); opening plays "9" and shows its
// open look, then the lock does its own part (see LockedDoor, SilverLock).
#pragma once

#include "Items/RatioElement.h"

class LockElement : public RatioElement {
  public:
    /// The sound of a lock opening.
    static constexpr const char* kUnlockSound = "9";

    /// Look per ratio while locked; level data.
    SpriteTable lockedSprites;
    /// Look per ratio once open; level data.
    SpriteTable unlockedSprites;
    /// False: it opens on its first frame; level data.
    bool isNeedkey = true;
    /// Its key was taken.
    bool hasKey = false;
    /// It is still locked.
    bool locked = true;
    /// Whose floater to hide; the first Player of the scene.
    Player* player = nullptr;

    /// Its key was taken: the next touch opens it.
    void SetHasKey() { hasKey = true; }

    void onFirstFrame() override;

  protected:
    void OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args) override;
    TableRef TableInForce() override;

    /// Opens it: the trace line, the sound, the open look, then OnUnlocked.
    void Unlock();
    /// The kind of lock in the trace ("door", "lock").
    virtual const char* Kind() const = 0;
    /// What this lock does once open besides the look and the sound.
    virtual void OnUnlocked() = 0;

  private:
    void PlayTransitionAnim(int curResolutionRatio, int prevResolutionRatio);
};
