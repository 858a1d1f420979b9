/*
 * Supplies the silver part of a key: the check that its lock is set, and the hand-over to floater
 * and lock.
 */
#include "Items/SilverKey.h"

#include "Items/SilverLock.h"
#include "Player/Player.h"

static engine::Registration<SilverKey> reg(
    "SilverKey", "A silver key: taken at ratio 16, it opens its silver lock", [](auto& t) {
        t.field("sprites", &SilverKey::sprites, "the key's look per ratio");
        t.field("noKeySprites", &SilverKey::noKeySprites,
                "the look of its place once taken, per ratio");
        t.field("silverLock", &SilverKey::silverLock, "the one silver lock this key opens");
    });

void SilverKey::FindLock() {
    if (!silverLock) Missing("its silverLock (the silver lock this key opens)");
}

void SilverKey::HandOver() {
    player->EnableKeyFloaterSilver(true);
    // Sets just a flag; the lock stays shut until its own onTriggerStay next sees the player.
    silverLock->SetHasKey();
}
