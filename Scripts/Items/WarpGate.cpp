/*
 * Moves an object tagged Player to the partner's position when it enters the trigger. The flag
 * inert_ is set at creation for a gate with no target, while canUse is cleared on the partner by a
 * warp and set again when the player leaves.
 */
#include "Items/WarpGate.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/trace.h"
#include "engine/physics/collider.h"

static engine::Registration<WarpGate> warpGateRegistration(
    "WarpGate", "Sends the player to its partner gate", [](auto& t) {
        t.field("warpGateTarget", &WarpGate::warpGateTarget, "the gate the player is sent to");
        t.op("SetCanUse", &WarpGate::SetCanUse);
    });

void WarpGate::onCreated() {
    if (warpGateTarget) return;
    engine::log::error("WarpGate \"" + gameObject().path() +
                       "\" needs its warpGateTarget (the gate it sends the player to); it does "
                       "nothing in this level");
    // Keeps onTriggerEnter from reaching through the null target.
    inert_ = true;
}

void WarpGate::onFirstFrame() {
    canUse = true;
}

void WarpGate::onTriggerEnter(engine::Collider2D& other) {
    if (inert_ || !canUse || !other.gameObject().compareTag("Player")) return;
    engine::trace::event("warp",
                         {{"from", gameObject().name}, {"to", warpGateTarget->gameObject().name}});
    other.gameObject().transform.setPosition(warpGateTarget->transform().position());
    warpGateTarget->canUse = false;
}

void WarpGate::onTriggerExit(engine::Collider2D& other) {
    // Ends the rest begun by the partner's warp, and equally undoes an earlier SetCanUse(false).
    if (other.gameObject().compareTag("Player")) canUse = true;
}
