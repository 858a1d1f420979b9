/*
 * Splits the spike's rules over two paths: a ratio change sets the look and the solid body, while
 * a contact decides on harm from the ratio at that moment. Both rely on FindParts having found the
 * collider and the player.
 */
#include "Items/SmallSpike.h"

#include "Player/Player.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/render/sprite_renderer.h"

static engine::Registration<SmallSpike> smallSpikeRegistration(
    "SmallSpike", "A small spike: passable at 2, a block at 1, 4 and 8, hurting at 16",
    [](auto& t) { t.field("sprites", &SmallSpike::sprites, "look per ratio (16, 8, 4, 2, 1)"); });

void SmallSpike::FindParts() {
    boxCollider2D = gameObject().getComponent<engine::BoxCollider2D>();
    if (!boxCollider2D) Missing("a BoxCollider2D on its own object (its solid body)");
    player = FindPlayer();
}

void SmallSpike::OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args) {
    const int cur = args.CurResolutionRatio;
    SetOwnSprite(TableInForce(), cur);
    // Going from 16 to 2 turns the body off, and going on to 4 turns it on again, this time as a
    // plain block.
    boxCollider2D->setEnabled(cur != 2);
    PlayTransitionAnim(cur, args.PrevResolutionRatio);
}

void SmallSpike::PlayTransitionAnim(int curResolutionRatio, int prevResolutionRatio) {
    SetOwnSprite(TableInForce(), curResolutionRatio);
    StartFade(TableInForce(), curResolutionRatio, prevResolutionRatio);
}

void SmallSpike::onCollisionStay(const engine::Collision2D& collision) {
    // The collision may carry no object, so that is tested before the tag is read.
    if (IsInert() || !collision.gameObject || !collision.gameObject->compareTag("Player")) return;
    if (HurtsAt(CurrentRatio())) player->OnHit();
}
