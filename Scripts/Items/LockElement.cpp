/*
 * Keeps the locked state and picks the sprite table from it, so looks and fades follow that one
 * flag. Unlock is reached from the first frame here or from a derived class's touch handler, and
 * ends in that class's OnUnlocked.
 */
#include "Items/LockElement.h"

#include "Audio/SoundManager.h"
#include "engine/core/trace.h"

RatioElement::TableRef LockElement::TableInForce() {
    return locked ? TableRef{&lockedSprites, "lockedSprites"}
                  : TableRef{&unlockedSprites, "unlockedSprites"};
}

void LockElement::onFirstFrame() {
    if (!IsInert() && !isNeedkey) Unlock();
}

void LockElement::Unlock() {
    engine::trace::event("unlock", {{"name", gameObject().name}, {"kind", Kind()}});
    if (SoundManager* sound = SoundManager::Instance()) sound->SceneEffectPlayStr(kUnlockSound);
    // Cleared before OnUnlocked, so whatever runs from there, TableInForce included, finds the
    // lock open.
    locked = false;
    SetOwnSprite({&unlockedSprites, "unlockedSprites"}, CurrentRatio());
    OnUnlocked();
}

void LockElement::OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args) {
    SetOwnSprite(TableInForce(), args.CurResolutionRatio);
    PlayTransitionAnim(args.CurResolutionRatio, args.PrevResolutionRatio);
}

void LockElement::PlayTransitionAnim(int curResolutionRatio, int prevResolutionRatio) {
    StartFade(TableInForce(), curResolutionRatio, prevResolutionRatio);
}
