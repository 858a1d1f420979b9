/*
 * Makes the gate solid or passable by comparing each new ratio with a threshold from level data.
 * The collider is set just in the ratio handler, so until the first change it keeps the state it
 * was created with.
 */
#include "Items/ThinGate.h"

#include "engine/physics/box_collider.h"

static engine::Registration<ThinGate> thinGateRegistration(
    "ThinGate", "A thin gate: solid only at ratios above its threshold", [](auto& t) {
        t.field("sprites", &ThinGate::sprites, "look per ratio (16, 8, 4, 2, 1)");
        t.field("disappearThreshold", &ThinGate::disappearThreshold,
                "the gate is solid only at ratios above this one (0: always solid)");
    });

void ThinGate::FindParts() {
    boxCollider2D = gameObject().getComponent<engine::BoxCollider2D>();
    if (!boxCollider2D) Missing("a BoxCollider2D on its own object (its solid body)");
}

void ThinGate::OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args) {
    const int cur = args.CurResolutionRatio;
    SetOwnSprite(TableInForce(), cur);
    // The comparison is strict: with a threshold of 4 the gate is solid at 8 and 16 and passable
    // at 4, 2 and 1.
    boxCollider2D->setEnabled(cur > disappearThreshold);
    PlayTransitionAnim(cur, args.PrevResolutionRatio);
}

void ThinGate::PlayTransitionAnim(int curResolutionRatio, int prevResolutionRatio) {
    SetOwnSprite(TableInForce(), curResolutionRatio);
    StartFade(TableInForce(), curResolutionRatio, prevResolutionRatio);
}
