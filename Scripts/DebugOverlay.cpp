/*
 * Flips the active state of the panel each time the Toggle operation runs, and does nothing when
 * no panel is set.
 */
#include "DebugOverlay.h"

#include "engine/core/registry.h"

namespace {
engine::Registration<DebugOverlay> debugOverlayRegistration(
    "DebugOverlay", "Shows and hides the panel of debug buttons", [](auto& t) {
        t.field("panel", &DebugOverlay::panel, "the panel of debug buttons (hidden at the start)");
        t.op("Toggle", &DebugOverlay::Toggle);
    });
}  // namespace

void DebugOverlay::Toggle() {
    if (panel) panel->setActive(!panel->activeSelf());
}
