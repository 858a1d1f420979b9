#include "Items/SilverKey.h"

#include "Audio/SoundManager.h"
#include "Items/SilverLock.h"
#include "Player/Player.h"
#include "engine/core/trace.h"
#include "engine/physics/collider.h"

static engine::Registration<SilverKey> silverKeyRegistration(
    "SilverKey", "A silver key: taken at ratio 16, it opens its silver lock", [](auto& t) {
        t.field("sprites", &SilverKey::sprites, "the key's look per ratio");
        t.field("noKeySprites", &SilverKey::noKeySprites,
                "the look of its place once taken, per ratio");
        t.field("silverLock", &SilverKey::silverLock, "the one silver lock this key opens");
    });

void SilverKey::FindParts() {
    player = FindPlayer();
    indicator = gameObject().findChild("Indicator");
    if (!indicator) Missing("the child \"Indicator\" (the hint shown at ratio 16)");
    if (!silverLock) Missing("its silverLock (the silver lock this key opens)");
}

RatioElement::TableRef SilverKey::TableInForce() {
    return used ? TableRef{&noKeySprites, "noKeySprites"} : TableRef{&sprites, "sprites"};
}

void SilverKey::onTriggerStay(engine::Collider2D& other) {
    if (IsInert() || !other.gameObject().compareTag("Player")) return;
    if (!used && CurrentRatio() == kTakeRatio) GetKey();
}

void SilverKey::GetKey() {
    engine::trace::event("key", {{"name", gameObject().name}, {"colour", "silver"}});
    if (SoundManager* sound = SoundManager::Instance()) sound->SceneEffectPlayStr(kTakeSound);
    player->EnableKeyFloaterSilver(true);
    silverLock->SetHasKey();
    used = true;
    SetOwnSprite({&noKeySprites, "noKeySprites"}, CurrentRatio());
}

void SilverKey::OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args) {
    const int cur = args.CurResolutionRatio;
    SetOwnSprite(TableInForce(), cur);
    indicator->setActive(cur == kTakeRatio && !used);
    PlayTransitionAnim(cur, args.PrevResolutionRatio);
}

void SilverKey::PlayTransitionAnim(int curResolutionRatio, int prevResolutionRatio) {
    StartFade(TableInForce(), curResolutionRatio, prevResolutionRatio);
}
