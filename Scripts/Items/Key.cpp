/*
 * Fills in the gold key's part of KeyElement's sequence: FindLock runs last in FindParts, and
 * HandOver runs from GetKey, after the sound and before the key counts as used.
 */
#include "Items/Key.h"

#include "Items/LockedDoor.h"
#include "Player/Player.h"

static engine::Registration<Key> reg(
    "Key", "A gold key: taken at ratio 16, it opens its door", [](auto& t) {
        t.field("sprites", &Key::sprites, "the key's look per ratio");
        t.field("noKeySprites", &Key::noKeySprites, "the look of its place once taken, per ratio");
        t.field("lockedDoor", &Key::lockedDoor, "the one door this key opens");
    });

void Key::FindLock() {
    if (!lockedDoor) Missing("its lockedDoor (the door this key opens)");
}

void Key::HandOver() {
    player->EnableKeyFloaterGold(true);
    lockedDoor->SetHasKey();
}
