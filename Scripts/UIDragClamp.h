// The ratio selector: a handle ("ResolutionSlider") that slides along a row of marks, one per
// ratio, each named after its ratio. The player drags it and lets go near a mark, or steps to
// the neighbouring unlocked mark. A mark is selectable when it is "1" and shown, or any other
// ratio and hidden: the other marks cover locked positions.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/pointer.h"

namespace engine {
class RectTransform;
}

class UIDragClamp : public engine::Component, public engine::PointerHandler {
  public:
    /// The handle's own rectangle, taken by Init.
    engine::RectTransform* rt = nullptr;
    /// The marks in left-to-right order, the first where the handle starts.
    std::vector<engine::RectTransform*> ScaleRectTransforms;

    /// Shows or hides the marks after the enable table and puts the handle on the first mark.
    void Init();
    /// Steps to the nearest selectable mark before the current ratio's, playing "7"; nothing
    /// before Init.
    void ScaleUp();
    /// Steps to the nearest selectable mark after the current ratio's, playing "8"; nothing
    /// before Init.
    void ScaleDown();
    /// Moves the handle to the mark of that name, without sound or ratio change.
    void setPosition(const std::string& ratio);

    std::uint32_t pointerEvents() const override { return engine::kDragEvents; }
    void onBeginDrag(const engine::PointerEvent& e) override;
    void onDrag(const engine::PointerEvent& e) override;
    void onEndDrag(const engine::PointerEvent& e) override;

  private:
    engine::Vec3 DragRangeLimit(engine::Vec3 position) const;
    engine::RectTransform* handle();
    void moveTo(engine::RectTransform& mark);
    bool selectable(const engine::RectTransform& mark) const;
    int ratioOf(const engine::RectTransform& mark) const;
    void playSound(const char* key) const;
    void step(bool forward);

    // Set by Init. Until then the ratio state is the previous level's (the frame a level
    // loads, before its controller's first frame), so a step would act on the wrong marks.
    bool initialised_ = false;
};
