/*
 * Compares the wipe's cut with the player's place across the screen and freezes body and input
 * until the cut has passed. Creation finds the player's own components; the first frame finds the
 * wipe and the camera and decides whether to hold at all. Later frames test only while holding, so
 * they can release the player but not hold it again.
 */
#include "Player/PlayerReveal.h"

#include "LevelManager.h"
#include "Player/PlayerInputHandler.h"
#include "SceneTransitionShower.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/core/trace.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"

static engine::Registration<PlayerReveal> playerRevealRegistration(
    "PlayerReveal", "Holds the player still and deaf until the scene wipe has uncovered it",
    [](auto& t) {
        t.field("margin", &PlayerReveal::margin,
                "screen width fraction the wipe's cut must be past the player before it acts");
    });

namespace {
// The camera the player is seen through: the deepest active one that draws its layer.
const engine::Camera* viewOf(engine::Runtime& rt, int layer) {
    const engine::Camera* best = nullptr;
    rt.visitObjects([&](engine::GameObject& o) {
        const auto* c = o.getComponent<engine::Camera>();
        // On equal depth the camera visited first stays, because the comparison is strict.
        if (c && c->isActiveAndEnabled() && c->drawsLayer(layer) &&
            (!best || c->depth > best->depth))
            best = c;
        return true;
    });
    return best;
}
}  // namespace

void PlayerReveal::onCreated() {
    body_ = gameObject().getComponent<engine::RigidBody2D>();
    input_ = gameObject().getComponent<PlayerInputHandler>();
}

void PlayerReveal::onFirstFrame() {
    // The wipe object hides itself on its own first frame, so it is looked for inactive too.
    wipe_ = runtime().findObjectOfType<SceneTransitionShower>(true);
    camera_ = viewOf(runtime(), gameObject().layer());
    // A player already in view gets hold(false) here, which changes nothing and traces no event.
    hold(hidden());
}

void PlayerReveal::onFrame() {
    if (holding_ && !hidden()) hold(false);
}

bool PlayerReveal::hidden() const {
    if (LevelManager::Instance().IsSwitching()) return true;
    const float covered = wipe_ ? wipe_->CoveredUpTo() : 0.0f;
    if (covered <= 0) return false;
    if (!camera_) return false;  // nothing draws the player: no picture to wait for
    const engine::CameraView view = camera_->view();
    if (view.viewport.w <= 0) return false;
    const engine::Vec3 p = transform().position();
    // A fraction of the camera's own viewport, 0 at its left edge and 1 at its right. With x =
    // 0.25 and a margin of 0.04, the player stays hidden until the cut is below 0.21.
    const float x = (view.worldToScreen({p.x, p.y}).x - view.viewport.x) / view.viewport.w;
    return x <= covered + margin;
}

void PlayerReveal::hold(bool on) {
    // A repeated hold must stop here: it would save the already cleared simulated flag, and the
    // release would then leave the body frozen.
    if (on == holding_) return;
    holding_ = on;
    if (!on) engine::trace::event("reveal", {});
    if (input_) input_->SetHeld(on);
    if (!body_) return;
    if (on) {
        bodyWasSimulated_ = body_->simulated;
        body_->simulated = false;
    } else {
        body_->simulated = bodyWasSimulated_;
    }
}
