#include "Items/Key.h"

#include "Audio/SoundManager.h"
#include "Items/LockedDoor.h"
#include "Player/Player.h"
#include "engine/core/trace.h"
#include "engine/physics/collider.h"

static engine::Registration<Key> keyRegistration(
    "Key", "A gold key: taken at ratio 16, it opens its door", [](auto& t) {
        t.field("sprites", &Key::sprites, "the key's look per ratio");
        t.field("noKeySprites", &Key::noKeySprites, "the look of its place once taken, per ratio");
        t.field("lockedDoor", &Key::lockedDoor, "the one door this key opens");
    });

void Key::FindParts() {
    player = FindPlayer();
    indicator = gameObject().findChild("Indicator");
    if (!indicator) Missing("the child \"Indicator\" (the hint shown at ratio 16)");
    if (!lockedDoor) Missing("its lockedDoor (the door this key opens)");
}

RatioElement::TableRef Key::TableInForce() {
    return used ? TableRef{&noKeySprites, "noKeySprites"} : TableRef{&sprites, "sprites"};
}

void Key::onTriggerStay(engine::Collider2D& other) {
    if (IsInert() || !other.gameObject().compareTag("Player")) return;
    if (!used && CurrentRatio() == kTakeRatio) GetKey();
}

void Key::GetKey() {
    engine::trace::event("key", {{"name", gameObject().name}, {"colour", "gold"}});
    if (SoundManager* sound = SoundManager::Instance()) sound->SceneEffectPlayStr(kTakeSound);
    player->EnableKeyFloaterGold(true);
    lockedDoor->SetHasKey();
    used = true;
    SetOwnSprite({&noKeySprites, "noKeySprites"}, CurrentRatio());
}

void Key::OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args) {
    const int cur = args.CurResolutionRatio;
    SetOwnSprite(TableInForce(), cur);
    indicator->setActive(cur == kTakeRatio && !used);
    PlayTransitionAnim(cur, args.PrevResolutionRatio);
}

void Key::PlayTransitionAnim(int curResolutionRatio, int prevResolutionRatio) {
    StartFade(TableInForce(), curResolutionRatio, prevResolutionRatio);
}
