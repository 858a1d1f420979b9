#include "TouchControlStrip.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"

namespace {
// A camera that draws the whole screen (a camera with a viewport of its own is left alone).
bool coversTheScreen(const engine::ScreenRect& r) {
    return r.x == 0 && r.y == 0 && r.w == 1 && r.h == 1;
}
// The world never shrinks below this share of the screen, however tall the strip is asked.
constexpr float kMaxStripFraction = 0.4f;
}  // namespace

static engine::Registration<TouchControlStrip> touchControlStripRegistration(
    "TouchControlStrip",
    "On touch screens, the bottom strip of the screen holds the on-screen keys and the world "
    "is drawn above it",
    [](auto& t) {
        t.field("stripHeight", &TouchControlStrip::stripHeight,
                "height of the strip in canvas units (the on-screen keys are 160 high)");
    });

float TouchControlStrip::StripFraction() const {
    const auto* canvas = gameObject().getComponent<engine::Canvas>();
    if (!canvas || canvas->size().y <= 0) return 0;
    return std::clamp(stripHeight / canvas->size().y, 0.0f, kMaxStripFraction);
}

void TouchControlStrip::onFirstFrame() {
    if (!runtime().application().isMobile) return;
    const float strip = StripFraction();
    if (strip <= 0) {
        engine::log::warning("TouchControlStrip: no canvas on \"" + gameObject().name +
                             "\"; the on-screen keys share the screen with the world");
        return;
    }
    // Only this scene's cameras: a scene still shown under a layered switch keeps its own.
    engine::Scene* own = gameObject().scene();
    runtime().visitObjects([&](engine::GameObject& o) {
        if (o.scene() != own) return true;
        if (auto* camera = o.getComponent<engine::Camera>())
            if (coversTheScreen(camera->viewport)) camera->viewport = {0, strip, 1, 1 - strip};
        return true;
    });
}
