/*
 * Carries a key from lying in the level to taken. A trigger touch by the player at the taking
 * ratio leads to GetKey, and the used flag it sets decides from then on which sprite table applies
 * and, at ratio changes, whether the hint is shown.
 */
#include "Items/KeyElement.h"

#include "Audio/SoundManager.h"
#include "engine/core/trace.h"
#include "engine/physics/collider.h"

void KeyElement::FindParts() {
    player = FindPlayer();
    indicator = gameObject().findChild("Indicator");
    if (!indicator) Missing("the child \"Indicator\" (the hint shown at ratio 16)");
    FindLock();
}

RatioElement::TableRef KeyElement::TableInForce() {
    return used ? TableRef{&noKeySprites, "noKeySprites"} : TableRef{&sprites, "sprites"};
}

void KeyElement::onTriggerStay(engine::Collider2D& other) {
    if (IsInert() || !other.gameObject().compareTag("Player")) return;
    // The trigger reports again while the player stays inside; used makes the key count once, and
    // switching to 16 while already inside still takes it.
    if (!used && CurrentRatio() == kTakeRatio) GetKey();
}

void KeyElement::GetKey() {
    engine::trace::event("key", {{"name", gameObject().name}, {"colour", Colour()}});
    if (SoundManager* sound = SoundManager::Instance()) sound->SceneEffectPlayStr(kTakeSound);
    HandOver();
    used = true;
    SetOwnSprite({&noKeySprites, "noKeySprites"}, CurrentRatio());
}

void KeyElement::OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args) {
    const int cur = args.CurResolutionRatio;
    SetOwnSprite(TableInForce(), cur);
    indicator->setActive(cur == kTakeRatio && !used);
    PlayTransitionAnim(cur, args.PrevResolutionRatio);
}

void KeyElement::PlayTransitionAnim(int curResolutionRatio, int prevResolutionRatio) {
    StartFade(TableInForce(), curResolutionRatio, prevResolutionRatio);
}
