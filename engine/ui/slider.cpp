/*
 * Keeps a number in step with the anchors of a handle and a fill. Each pointer callback goes
 * through setFromPointer, which turns the window position into a fraction of the track and passes
 * it by way of setNormalizedValue to setValue. setValue stores, updates the anchors and then
 * notifies; setValueWithoutNotify stops before notifying. Only anchors are written here, so the
 * rectangles themselves move when their layout is next applied.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/ui/link.h"
#include "engine/ui/ui_system.h"

namespace engine {

static Registration<Slider> sliderRegistration(
    "Slider", "A horizontal value slider set by pressing or dragging along its track", [](auto& t) {
        t.field("minValue", &Slider::minValue, "value at the left end");
        t.field("maxValue", &Slider::maxValue, "value at the right end");
        t.field("value", &Slider::value, "the current value");
        t.field("wholeNumbers", &Slider::wholeNumbers, "round the value to integers");
        t.field("interactable", &Slider::interactable, "reacts to the pointer");
        t.field("handleRect", &Slider::handleRect, "the handle, moved along its parent");
        t.field("fillRect", &Slider::fillRect, "the fill, stretched from the left to the value");
        t.field("onValueChanged", &Slider::onValueChanged,
                "operations called with the new value when it changes");
        t.op("SetValue", &Slider::setValue);
    });
void ui_link::slider() {}

// The ends are sorted because std::clamp needs low before high, so a slider with minValue 10 and
// maxValue 0 also works.
float Slider::clampValue(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

float Slider::normalizedValue() const {
    // Equal ends would divide by zero below. A reversed range needs no special case: from 10 to 0,
    // the value 7.5 gives -2.5 / -10 = 0.25.
    if (maxValue == minValue) return 0;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float t) {
    setValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::setValueWithoutNotify(float v) {
    value = clampValue(v);
    updateVisuals();
}

void Slider::setValue(float v) {
    float next = clampValue(v);
    // Compared after clamping and rounding, so dragging beyond an end or within one whole step
    // notifies nobody.
    if (next == value) return;
    value = next;
    // Done before the callbacks, so they already find anchors that match the value.
    updateVisuals();
    invokeAll(runtime(), onValueChanged, OpArg::ofFloat(value));
    valueChanged.raise(this, value);
}

void Slider::updateVisuals() {
    float t = normalizedValue();
    if (handleRect) handleRect->anchorMin.x = handleRect->anchorMax.x = t;
    if (fillRect) {
        fillRect->anchorMin.x = 0;
        fillRect->anchorMax.x = t;
    }
}

void Slider::onCreated() {
    // Brings the initial value into range without firing the bindings.
    setValueWithoutNotify(value);
}

RectTransform* Slider::track() {
    if (handleRect && handleRect->parentRect()) return handleRect->parentRect();
    if (fillRect && fillRect->parentRect()) return fillRect->parentRect();
    return gameObject().getComponent<RectTransform>();
}

void Slider::setFromPointer(const PointerEvent& e) {
    if (!interactable) return;
    RectTransform* area = track();
    if (!area) return;
    Vec3 world;
    if (!UISystem::screenToWorldPointInRectangle(*area, e.position, e.camera, world)) return;
    Rect r = area->rect();
    if (r.width <= 0) return;
    // Local x is measured from the pivot, hence the shift by xMin: on a track 200 wide with its
    // pivot in the middle, xMin is -100 and x = 50 gives 150 / 200 = 0.75.
    setNormalizedValue((area->worldToLocal(world.xy()).x - r.xMin()) / r.width);
}

void Slider::onPointerDown(const PointerEvent& e) {
    setFromPointer(e);
}
void Slider::onBeginDrag(const PointerEvent& e) {
    setFromPointer(e);
}
void Slider::onDrag(const PointerEvent& e) {
    setFromPointer(e);
}

}  // namespace engine
