/*
 * Redraws the spike on each ratio change, switches its collider and starts the fade, and hurts the
 * touching player according to the ratio at that moment.
 */
#include "Items/BigSpike.h"

#include "Player/Player.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/render/sprite_renderer.h"

static engine::Registration<BigSpike> bigSpikeRegistration(
    "BigSpike", "A big spike: passable at 1, a block at 2, hurting at 4, 8 and 16",
    [](auto& t) { t.field("sprites", &BigSpike::sprites, "look per ratio (16, 8, 4, 2, 1)"); });

void BigSpike::FindParts() {
    boxCollider2D = gameObject().getComponent<engine::BoxCollider2D>();
    if (!boxCollider2D) Missing("a BoxCollider2D on its own object (its solid body)");
    player = FindPlayer();
}

void BigSpike::OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args) {
    const int cur = args.CurResolutionRatio;
    SetOwnSprite(TableInForce(), cur);
    // Only ratio 1 lets the player through; at 2 the body stays solid and HurtsAt keeps it
    // harmless.
    boxCollider2D->setEnabled(cur != 1);
    PlayTransitionAnim(cur, args.PrevResolutionRatio);
}

void BigSpike::PlayTransitionAnim(int curResolutionRatio, int prevResolutionRatio) {
    SetOwnSprite(TableInForce(), curResolutionRatio);
    StartFade(TableInForce(), curResolutionRatio, prevResolutionRatio);
}

void BigSpike::onCollisionStay(const engine::Collision2D& collision) {
    if (IsInert() || !collision.gameObject || !collision.gameObject->compareTag("Player")) return;
    // Tested on every step of the touch, so standing on the block at 2 and switching to 4 hurts
    // without a new landing.
    if (HurtsAt(CurrentRatio())) player->OnHit();
}
