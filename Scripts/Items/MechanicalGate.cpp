/*
 * Combines two independent lock flags into one state and applies it to the sprite and the solid
 * collider. The three public operations each set one flag and then call CheckLocked, which does
 * the applying; a ratio change goes through it too before starting the fade.
 */
#include "Items/MechanicalGate.h"

#include "engine/physics/box_collider.h"

static engine::Registration<MechanicalGate> mechanicalGateRegistration(
    "MechanicalGate", "A gate with a key lock and a circuit lock; open when both are released",
    [](auto& t) {
        t.field("lockedSprites", &MechanicalGate::lockedSprites, "look per ratio while locked");
        t.field("unlockedSprites", &MechanicalGate::unlockedSprites, "look per ratio while open");
        t.field("lockedByCircuit", &MechanicalGate::lockedByCircuit,
                "the circuit lock holds at the start");
        t.field("lockedByKey", &MechanicalGate::lockedByKey,
                "the key lock holds at the start (a silver lock releases it)");
        t.op("UnlockByCircuit", &MechanicalGate::UnlockByCircuit);
        t.op("LockByCircuit", &MechanicalGate::LockByCircuit);
        t.op("UnlockByKey", &MechanicalGate::UnlockByKey);
    });

void MechanicalGate::FindParts() {
    boxCollider2D = gameObject().getComponent<engine::BoxCollider2D>();
    if (!boxCollider2D) Missing("a BoxCollider2D on its own object (its solid body)");
}

// Chosen by the lock state now, so in a fade the ghost's previous-ratio look also comes from this
// table, even if the gate was in the other state at that ratio.
RatioElement::TableRef MechanicalGate::TableInForce() {
    return IsLocked() ? TableRef{&lockedSprites, "lockedSprites"}
                      : TableRef{&unlockedSprites, "unlockedSprites"};
}

void MechanicalGate::UnlockByCircuit() {
    lockedByCircuit = false;
    CheckLocked();
}

void MechanicalGate::LockByCircuit() {
    lockedByCircuit = true;
    CheckLocked();
}

void MechanicalGate::UnlockByKey() {
    lockedByKey = false;
    CheckLocked();
}

// With both flags set, UnlockByKey leaves the gate locked and its collider on; a following
// UnlockByCircuit makes IsLocked false, which shows the open look and turns the collider off.
bool MechanicalGate::CheckLocked() {
    const bool locked = IsLocked();
    // Another element may call in before this one is created, when boxCollider2D is not yet found.
    // The flag is kept all the same, and the next CheckLocked after creation applies it.
    if (IsInert() || !created()) return locked;
    SetOwnSprite(TableInForce(), CurrentRatio());
    boxCollider2D->setEnabled(locked);
    return locked;
}

void MechanicalGate::OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args) {
    // Also brings the collider in line with flags that were set before creation.
    CheckLocked();
    SetOwnSprite(TableInForce(), args.CurResolutionRatio);
    PlayTransitionAnim(args.CurResolutionRatio, args.PrevResolutionRatio);
}

void MechanicalGate::PlayTransitionAnim(int curResolutionRatio, int prevResolutionRatio) {
    if (curResolutionRatio == prevResolutionRatio) return;
    CheckLocked();  // picks the table that gives the ghost its look
    StartFade(TableInForce(), curResolutionRatio, prevResolutionRatio);
}
