/*
 * Drives the floater with a spring force computed afresh each frame from its own position and the
 * player's, and switches its look with the ratio. FindParts fills the two pointers that onFrame
 * uses and leaves the element inert if either is not found, so the one IsInert test covers both.
 */
#include "Items/KeyFloater.h"

#include <algorithm>
#include <cmath>

#include "Player/Player.h"
#include "engine/physics/rigid_body.h"

static engine::Registration<KeyFloater> keyFloaterRegistration(
    "KeyFloater", "The key that follows the player while a key of its colour is carried",
    [](auto& t) {
        t.field("floatHeight", &KeyFloater::floatHeight, "height above the player it seeks");
        t.field("yScaler", &KeyFloater::yScaler, "vertical spring factor");
        t.field("xScaler", &KeyFloater::xScaler, "horizontal spring factor");
        t.field("maxDistance", &KeyFloater::maxDistance,
                "horizontal distance from the player within which no horizontal force acts");
        t.field("sprites", &KeyFloater::sprites, "look per ratio");
    });

void KeyFloater::FindParts() {
    if (Player* p = FindPlayer()) player = &p->transform();
    rigidbody2D = gameObject().getComponent<engine::RigidBody2D>();
    if (!rigidbody2D) Missing("a RigidBody2D on its own object (it moves by forces)");
}

// With maxDistance 2 and xScaler 3, a player at x 10 and a floater at x 5 give dx 5, excess 3 and
// a force of 9 to the right; a floater at x 15 gives -9, and one at x 9 gives 0. Vertically there
// is no such dead zone.
engine::Vec2 KeyFloater::PullForce(engine::Vec3 p, engine::Vec3 f) const {
    const float dx = p.x - f.x;
    const float excess = std::max(std::fabs(dx) - maxDistance, 0.0f);
    const float fx = dx >= 0 ? xScaler * excess : xScaler * -excess;
    const float fy = (floatHeight + p.y - f.y) * yScaler;
    return {fx, fy};
}

void KeyFloater::onFrame() {
    if (IsInert()) return;
    rigidbody2D->addForce(PullForce(player->position(), transform().position()));
}

void KeyFloater::OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args) {
    SetOwnSprite(TableInForce(), args.CurResolutionRatio);
    PlayTransitionAnim(args.CurResolutionRatio, args.PrevResolutionRatio);
}

void KeyFloater::PlayTransitionAnim(int curResolutionRatio, int prevResolutionRatio) {
    SetOwnSprite(TableInForce(), curResolutionRatio);
    // The look is already set by now, so a hidden floater leaves here up to date and without a
    // fade task.
    if (!gameObject().activeInHierarchy()) return;
    StartFade(TableInForce(), curResolutionRatio, prevResolutionRatio);
}
