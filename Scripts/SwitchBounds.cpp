/*
 * Looks up the level's boundary polygon by tag on the first frame and passes it to the
 * FollowCamera on this component's own object. If either side is missing, it logs an error and
 * leaves the camera's confinement untouched.
 */
#include "SwitchBounds.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/physics/polygon_collider.h"
#include "engine/render/follow_camera.h"

static engine::Registration<SwitchBounds> switchBoundsRegistration(
    "SwitchBounds", "Confines the follow camera to the level's \"Bounds\" polygon",
    [](auto& t) { t.op("SwitchConfinerShape", &SwitchBounds::SwitchConfinerShape); });

void SwitchBounds::onFirstFrame() {
    SwitchConfinerShape();
}

void SwitchBounds::SwitchConfinerShape() {
    engine::GameObject* bounds = runtime().findWithTag("Bounds");
    auto* shape = bounds ? bounds->getComponent<engine::PolygonCollider2D>() : nullptr;
    // A collider without paths counts as missing, because path(0) below needs at least one.
    if (!shape || shape->pathCount() == 0) {
        engine::log::error(
            "SwitchBounds: the level has no object tagged \"Bounds\" with a "
            "polygon collider; the camera is not confined");
        return;
    }
    auto* confiner = gameObject().getComponent<engine::FollowCamera>();
    if (!confiner) {
        engine::log::error("SwitchBounds on \"" + gameObject().path() +
                           "\": the object has no FollowCamera to confine");
        return;
    }
    // Only the first path confines the camera; further paths of the collider are ignored.
    confiner->setBoundingShape(shape->path(0));
    confiner->invalidateCache();
}
