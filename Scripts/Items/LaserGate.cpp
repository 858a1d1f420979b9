/*
 * Hurts the player from the trigger callback, judging by the ratio at that moment, while its look
 * follows the ratio change event.
 */
#include "Items/LaserGate.h"

#include "Player/Player.h"
#include "engine/physics/collider.h"

static engine::Registration<LaserGate> laserGateRegistration(
    "LaserGate", "A laser: hurts while the player stays inside it at 8 and 16",
    [](auto& t) { t.field("sprites", &LaserGate::sprites, "look per ratio (16, 8, 4, 2, 1)"); });

void LaserGate::FindParts() {
    player = FindPlayer();
}

void LaserGate::OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args) {
    SetOwnSprite(TableInForce(), args.CurResolutionRatio);
    PlayTransitionAnim(args.CurResolutionRatio, args.PrevResolutionRatio);
}

void LaserGate::PlayTransitionAnim(int curResolutionRatio, int prevResolutionRatio) {
    // StartFade dresses just the ghost, so the gate's own sprite must be set here for the new
    // ratio.
    SetOwnSprite(TableInForce(), curResolutionRatio);
    StartFade(TableInForce(), curResolutionRatio, prevResolutionRatio);
}

// The inert test comes first because player is null when the scene has none.
void LaserGate::onTriggerStay(engine::Collider2D& other) {
    if (IsInert() || !other.gameObject().compareTag("Player")) return;
    if (HurtsAt(CurrentRatio())) player->OnHit();
}
