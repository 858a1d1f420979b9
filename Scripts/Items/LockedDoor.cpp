/*
 * Opens the door when the player stays in its trigger with hasKey set, then lets
 * LockElement::Unlock do the shared part and call back OnUnlocked. The touch handler, not Unlock,
 * turns the colliders off, so the first-frame opening bypasses that step.
 */
#include "Items/LockedDoor.h"

#include "Player/Player.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"

static engine::Registration<LockedDoor> reg(
    "LockedDoor", "A door opened by its gold key, at any ratio", [](auto& t) {
        t.field("lockedSprites", &LockedDoor::lockedSprites, "look per ratio while locked");
        t.field("unlockedSprites", &LockedDoor::unlockedSprites, "look per ratio once open");
        t.field("isNeedkey", &LockedDoor::isNeedkey,
                "false: the door opens on its first frame (and keeps its colliders)");
        t.op("SetHasKey", &LockedDoor::SetHasKey);
    });

// Each absent part is noted without stopping, so one error can name both colliders and the player.
void LockedDoor::FindParts() {
    boxCollider1 = gameObject().getComponent<engine::CapsuleCollider2D>();
    boxCollider2 = gameObject().getComponent<engine::BoxCollider2D>();
    if (!boxCollider1) Missing("a CapsuleCollider2D on its own object (one of its two colliders)");
    if (!boxCollider2) Missing("a BoxCollider2D on its own object (one of its two colliders)");
    player = FindPlayer();
}

void LockedDoor::onTriggerStay(engine::Collider2D& other) {
    // Before the key is taken, a touch changes nothing. The inert test must precede the collider
    // calls, as either pointer may be null in an inert door.
    if (IsInert() || !other.gameObject().compareTag("Player") || !hasKey) return;
    boxCollider1->setEnabled(false);
    boxCollider2->setEnabled(false);
    Unlock();
}

void LockedDoor::OnUnlocked() {
    player->EnableKeyFloaterGold(false);
}
