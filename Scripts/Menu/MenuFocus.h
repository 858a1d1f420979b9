// Keyboard and controller use of a menu page: the move action (arrows, d-pad, stick) walks a
// focus over the page's items and nudges a focused slider left and right; the confirm action
// (Return, the controller's A) clicks the focused button and the back action clicks the page's
// back item. A marker drawn behind the focused item shows where the focus is. Items may stand
// in a grid (columns > 1): then left and right walk along a row, and a step past either end of
// it calls the page's edge bindings (the level chooser turns its world pages there).
//
// One highlight at a time: the focus follows the pointer onto an item, and a step of the keys
// takes the pointer's hover look off every item, so the marker and a hover picture never show
// on two items at once. Only a page that is shown and not covered by a page of a higher canvas
// reacts, so every page of a menu can hear the same actions.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/binding.h"

namespace engine {
class RectTransform;
struct InputContext;
}  // namespace engine

class MenuFocus : public engine::Component {
  public:
    /// The focusable items in reading order: objects with a Button or a Slider, beside the marker.
    std::vector<engine::RectTransform*> items;
    /// Drawn behind the focused item, a little larger (a sibling of the items).
    engine::RectTransform* marker = nullptr;
    /// How far one nudge moves a slider, as a fraction of its range.
    float sliderStep = 0.1f;
    /// Items per row; 1 for a plain list.
    int columns = 1;
    /// Clicked by the back action (Backspace, the controller's B); none: back does nothing here.
    engine::RectTransform* backItem = nullptr;
    /// Called when left is pressed on the first item of a row.
    std::vector<engine::OperationBinding> onPastLeft;
    /// Called when right is pressed on the last item of a row.
    std::vector<engine::OperationBinding> onPastRight;

    /// The move action: a step, or a nudge of a focused slider.
    void OnMoveInput(const engine::InputContext& context);
    /// The confirm action: clicks the focused button.
    void OnConfirmInput();
    /// The back action: clicks the back item.
    void OnBackInput();
    /// Puts the focus on the first usable item (after a page's items were shown or hidden).
    void FocusFirst();
    /// Puts the focus on the last usable item.
    void FocusLast();
    /// The focused item's index (items that are hidden are passed over).
    int focused() const { return index_; }
    /// Whether this page takes the actions now: shown, and not covered by another page.
    bool listening() const;

    void onEnable() override;
    void onFrame() override;

  private:
    void step(int delta);
    void stepRow(int delta);
    void stepInRow(int delta);
    void focus(int index);
    void followPointer();
    void placeMarker();
    bool usable(int i) const;
    bool covered() const;
    int canvasOrder() const;

    int index_ = 0;
    bool heldX_ = false, heldY_ = false;
    std::int64_t shownFrame_ = -1;
};
