// Keyboard and controller use of a menu page: the move action (arrows, d-pad, stick) walks a
// focus up and down the page's items and nudges a focused slider left and right; the confirm
// action (Return, the controller's A) clicks the focused button. A marker drawn behind the
// focused item shows where the focus is. Only a page that is shown reacts, so every page of a
// menu can hear the same actions.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"

namespace engine {
class RectTransform;
struct InputContext;
}  // namespace engine

class MenuFocus : public engine::Component {
  public:
    /// The focusable items, top to bottom: objects with a Button or a Slider, beside the marker.
    std::vector<engine::RectTransform*> items;
    /// Drawn behind the focused item, a little larger (a sibling of the items).
    engine::RectTransform* marker = nullptr;
    /// How far one nudge moves a slider, as a fraction of its range.
    float sliderStep = 0.1f;

    /// The move action: a step up or down, or a nudge of a focused slider.
    void OnMoveInput(const engine::InputContext& context);
    /// The confirm action: clicks the focused button.
    void OnConfirmInput();
    /// The focused item's index (items that are hidden are passed over).
    int focused() const { return index_; }

    void onEnable() override;
    void onFrame() override;

  private:
    void step(int delta);
    void placeMarker();
    bool usable(int i) const;
    bool listening() const;

    int index_ = 0;
    bool heldX_ = false, heldY_ = false;
    std::int64_t shownFrame_ = -1;
};
