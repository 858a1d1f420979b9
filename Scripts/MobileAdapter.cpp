/*
 * Feeds the on-screen keys into the player's input handler and the ratio selector. The first frame
 * looks both up and keeps the pointers; the key operations then forward to them, and skip the call
 * when the lookup found nothing. Left and right share one running sum, so each press needs its
 * matching release.
 */
#include "MobileAdapter.h"

#include "Player/PlayerInputHandler.h"
#include "UIDragClamp.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"

static engine::Registration<MobileAdapter> mobileAdapterRegistration(
    "MobileAdapter", "On-screen controls: shows the keys on touch screens and feeds the player",
    [](auto& t) {
        t.field("MobileKeys", &MobileAdapter::MobileKeys,
                "the on-screen keys, kept inactive and shown on touch screens");
        t.op("ScaleUp", &MobileAdapter::ScaleUp);
        t.op("ScaleDown", &MobileAdapter::ScaleDown);
        t.op("OnLeftInput", &MobileAdapter::OnLeftInput);
        t.op("OnRightInput", &MobileAdapter::OnRightInput);
        t.op("OnJumpInput", &MobileAdapter::OnJumpInput);
    });

void MobileAdapter::onFirstFrame() {
    playerInputHandler = runtime().findObjectOfType<PlayerInputHandler>();
    engine::GameObject* slider = runtime().find("ResolutionSlider");
    uiDragClamp = slider ? slider->getComponent<UIDragClamp>() : nullptr;
    if (!playerInputHandler)
        engine::log::error("MobileAdapter: no PlayerInputHandler in the scene");
    if (!uiDragClamp)
        engine::log::error(
            "MobileAdapter: no ratio selector (an object \"ResolutionSlider\" with a UIDragClamp)");
    // The lookups above run on every platform; only showing the keys depends on a mobile one.
    if (!runtime().application().isMobile) return;
    for (engine::GameObject* key : MobileKeys)
        if (key) key->setActive(true);
}

void MobileAdapter::ScaleUp() {
    if (uiDragClamp) uiDragClamp->ScaleUp();
}

void MobileAdapter::ScaleDown() {
    if (uiDragClamp) uiDragClamp->ScaleDown();
}

void MobileAdapter::OnLeftInput(bool pressed) {
    addDirection({-1, 0}, pressed);
}

void MobileAdapter::OnRightInput(bool pressed) {
    addDirection({1, 0}, pressed);
}

void MobileAdapter::OnJumpInput(bool pressed) {
    if (playerInputHandler) playerInputHandler->OnJumpInput(pressed);
}

void MobileAdapter::addDirection(engine::Vec2 d, bool pressed) {
    // Left then right gives (-1, 0) + (1, 0) = (0, 0); releasing left subtracts (-1, 0) and leaves
    // (1, 0). A second press without a release would count twice.
    dir = pressed ? dir + d : dir - d;
    if (playerInputHandler) playerInputHandler->OnMoveInput(dir);
}
