// A horizontal value slider, left (minValue) to right (maxValue). Pressing or dragging on it
// sets the value from the pointer's place along the track: the parent rectangle of the handle
// (else of the fill, else the slider's own rectangle). The handle's x anchors and the fill's
// right anchor follow the value. A change of value calls the scene-data bindings of
// `onValueChanged` (with the new value as a number when a binding has no argument of its own),
// then the handlers added in code.
#pragma once

#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/binding.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Slider : public Component, public PointerHandler {
  public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    bool interactable = true;
    RectTransform* handleRect = nullptr;
    RectTransform* fillRect = nullptr;
    std::vector<OperationBinding> onValueChanged;

    /// Handlers added in code, called with the new value after the bindings.
    Event<float> valueChanged;

    /// Sets the value (clamped, rounded for whole numbers); notifies when it changed.
    void setValue(float v);
    /// Sets the value without notifying anyone.
    void setValueWithoutNotify(float v);
    /// The value as a fraction of the range, 0..1.
    float normalizedValue() const;
    /// Sets the value from a fraction of the range.
    void setNormalizedValue(float t);

    std::uint32_t pointerEvents() const override { return kPointerDown | kBeginDrag | kDrag; }
    void onPointerDown(const PointerEvent& e) override;
    void onBeginDrag(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onCreated() override;

  private:
    float clampValue(float v) const;
    void updateVisuals();
    void setFromPointer(const PointerEvent& e);
    RectTransform* track();
};

}  // namespace engine
