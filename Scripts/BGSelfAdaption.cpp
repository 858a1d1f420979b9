/*
 * Stretches a background sideways by the ratio of the canvas width to a reference width, keeping
 * its y scale. The factor multiplies the x scale already there, so running it twice would compound
 * it, and canvas changes after the first frame are not followed.
 */
#include "BGSelfAdaption.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/rect_transform.h"

static engine::Registration<BGSelfAdaption> bgSelfAdaptionRegistration(
    "BGSelfAdaption", "Scales the interface background with the canvas width, once", [](auto& t) {
        t.field("CanvasRectTransform", &BGSelfAdaption::CanvasRectTransform,
                "the canvas whose width is measured");
        t.field("parentRectTransform", &BGSelfAdaption::parentRectTransform,
                "optional: the object to scale instead of this one");
    });

void BGSelfAdaption::onFirstFrame() {
    if (!CanvasRectTransform) {
        engine::log::error("BGSelfAdaption on \"" + gameObject().path() +
                           "\": CanvasRectTransform is not set; the background keeps its size");
        return;
    }
    const float W = CanvasRectTransform->rect().width;
    if (parentRectTransform) {
        engine::Transform& t = parentRectTransform->transform();
        const engine::Vec3 s = t.localScale();
        // This branch uses the ratio unrounded and sets z to 0, where the other one sets 1.
        t.setLocalScale({s.x * W / kReferenceWidth, s.y, 0});
        return;
    }
    // Rounded to 3 decimal places, ties to even (the default rounding mode of nearbyint).
    const double ratio = std::nearbyint(static_cast<double>(W / kReferenceWidth) * 1000.0) / 1000.0;
    engine::Transform& t = transform();
    const engine::Vec3 s = t.localScale();
    // A ratio of 1.77778 has been rounded to 1.778 by now, so an x scale of 2 becomes 3.556.
    t.setLocalScale({s.x * static_cast<float>(ratio), s.y, 1});
}
