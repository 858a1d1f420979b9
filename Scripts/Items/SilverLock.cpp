/*
 * Opens on the player's touch once hasKey is set, then passes the result on to the gate and the
 * circuit. Both come from level data and are required: without either, FindParts leaves the lock
 * inert.
 */
#include "Items/SilverLock.h"

#include "Items/Circuit.h"
#include "Items/MechanicalGate.h"
#include "Player/Player.h"
#include "engine/physics/collider.h"

static engine::Registration<SilverLock> reg(
    "SilverLock", "A lock opened by its silver key; it releases its gate's key lock", [](auto& t) {
        t.field("lockedSprites", &SilverLock::lockedSprites, "look per ratio while locked");
        t.field("unlockedSprites", &SilverLock::unlockedSprites, "look per ratio once open");
        t.field("isNeedkey", &SilverLock::isNeedkey, "false: the lock opens on its first frame");
        t.field("mechanicalGate", &SilverLock::mechanicalGate,
                "the gate whose key lock this releases");
        t.field("circuit", &SilverLock::circuit, "the circuit to check again once open");
        t.op("SetHasKey", &SilverLock::SetHasKey);
    });

namespace {
bool isRatio(int r) {
    return r == 1 || r == 2 || r == 4 || r == 8 || r == 16;
}
}  // namespace

void SilverLock::FindParts() {
    player = FindPlayer();
    if (!mechanicalGate) Missing("its mechanicalGate (the gate whose key lock it releases)");
    if (!circuit) Missing("its circuit (the circuit it has check itself again)");
}

void SilverLock::onTriggerStay(engine::Collider2D& other) {
    if (IsInert() || !other.gameObject().compareTag("Player")) return;
    // hasKey stays true after opening, so the locked test is what keeps a player who stays in the
    // trigger from unlocking again on each step.
    if (isRatio(CurrentRatio()) && hasKey && locked) Unlock();
}

// The order matters: the circuit reads the gate's lockedByKey, so the key lock has to be released
// before CheckConnect runs, or the circuit would still find it held.
void SilverLock::OnUnlocked() {
    player->EnableKeyFloaterSilver(false);
    mechanicalGate->UnlockByKey();
    circuit->CheckConnect();
}
