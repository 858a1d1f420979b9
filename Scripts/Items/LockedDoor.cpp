#include "Items/LockedDoor.h"

#include "Audio/SoundManager.h"
#include "Player/Player.h"
#include "engine/core/trace.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"

static engine::Registration<LockedDoor> lockedDoorRegistration(
    "LockedDoor", "A door opened by its gold key, at any ratio", [](auto& t) {
        t.field("lockedSprites", &LockedDoor::lockedSprites, "look per ratio while locked");
        t.field("unlockedSprites", &LockedDoor::unlockedSprites, "look per ratio once open");
        t.field("isNeedkey", &LockedDoor::isNeedkey,
                "false: the door opens on its first frame (and keeps its colliders)");
        t.op("SetHasKey", &LockedDoor::SetHasKey);
    });

void LockedDoor::FindParts() {
    boxCollider1 = gameObject().getComponent<engine::CapsuleCollider2D>();
    boxCollider2 = gameObject().getComponent<engine::BoxCollider2D>();
    if (!boxCollider1) Missing("a CapsuleCollider2D on its own object (one of its two colliders)");
    if (!boxCollider2) Missing("a BoxCollider2D on its own object (one of its two colliders)");
    player = FindPlayer();
}

RatioElement::TableRef LockedDoor::TableInForce() {
    return locked ? TableRef{&lockedSprites, "lockedSprites"}
                  : TableRef{&unlockedSprites, "unlockedSprites"};
}

void LockedDoor::onFirstFrame() {
    if (!IsInert() && !isNeedkey) Unlock();
}

void LockedDoor::onTriggerStay(engine::Collider2D& other) {
    if (IsInert() || !other.gameObject().compareTag("Player") || !hasKey) return;
    boxCollider1->setEnabled(false);
    boxCollider2->setEnabled(false);
    Unlock();
}

void LockedDoor::Unlock() {
    engine::trace::event("unlock", {{"name", gameObject().name}, {"kind", "door"}});
    if (SoundManager* sound = SoundManager::Instance()) sound->SceneEffectPlayStr(kUnlockSound);
    locked = false;
    SetOwnSprite({&unlockedSprites, "unlockedSprites"}, CurrentRatio());
    player->EnableKeyFloaterGold(false);
}

void LockedDoor::OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args) {
    SetOwnSprite(TableInForce(), args.CurResolutionRatio);
    PlayTransitionAnim(args.CurResolutionRatio, args.PrevResolutionRatio);
}

void LockedDoor::PlayTransitionAnim(int curResolutionRatio, int prevResolutionRatio) {
    StartFade(TableInForce(), curResolutionRatio, prevResolutionRatio);
}
