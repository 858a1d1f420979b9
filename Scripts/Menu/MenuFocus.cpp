#include "Menu/MenuFocus.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/input/input_context.h"
#include "engine/input/input_system.h"
#include "engine/input/player_input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"

namespace {
engine::Registration<MenuFocus> menuFocusRegistration(
    "MenuFocus", "Walks a focus over a menu page with the move, confirm and back actions",
    [](auto& t) {
        t.field("items", &MenuFocus::items, "the focusable items in reading order")
            .field("marker", &MenuFocus::marker, "drawn behind the focused item")
            .field("sliderStep", &MenuFocus::sliderStep,
                   "how far one nudge moves a slider (fraction of its range)")
            .field("columns", &MenuFocus::columns, "items per row (1: a plain list)")
            .field("backItem", &MenuFocus::backItem, "clicked by the back action")
            .field("onPastLeft", &MenuFocus::onPastLeft,
                   "called when left is pressed on the first item of a row")
            .field("onPastRight", &MenuFocus::onPastRight,
                   "called when right is pressed on the last item of a row");
        t.op("OnConfirmInput", &MenuFocus::OnConfirmInput);
        t.op("OnBackInput", &MenuFocus::OnBackInput);
        t.op("FocusFirst", &MenuFocus::FocusFirst);
        t.op("FocusLast", &MenuFocus::FocusLast);
    });
engine::InputOperations::Registration<MenuFocus> menuFocusInputOps("MenuFocus",
                                                                   {{"OnMoveInput",
                                                                     &MenuFocus::OnMoveInput}});

// A tilt past half way counts as one press; it must come back below before the next one.
constexpr float kPress = 0.5f;
// The marker shows this much of itself around the item, in canvas units.
constexpr float kMargin = 8.0f;
}  // namespace

bool MenuFocus::usable(int i) const {
    return i >= 0 && i < static_cast<int>(items.size()) && items[i] &&
           items[i]->gameObject().activeInHierarchy();
}

int MenuFocus::canvasOrder() const {
    const engine::Canvas* canvas = gameObject().getComponentInParent<engine::Canvas>();
    return canvas ? canvas->sortingOrder : 0;
}

bool MenuFocus::covered() const {
    // A page on a canvas drawn above ours (the options screen over the start menu) has the keys.
    const int mine = canvasOrder();
    bool above = false;
    runtime().visitObjects([&](engine::GameObject& o) {
        const MenuFocus* other = o.getComponent<MenuFocus>();
        if (other && other != this && other->isActiveAndEnabled() && !other->items.empty() &&
            other->canvasOrder() > mine)
            above = true;
        return !above;
    });
    return above;
}

bool MenuFocus::listening() const {
    // The press that opened this page is still being handed out; it belongs to the page before.
    return isActiveAndEnabled() && !items.empty() && runtime().time().frameCount() != shownFrame_ &&
           !covered();
}

void MenuFocus::onEnable() {
    shownFrame_ = runtime().time().frameCount();
    auto* input = runtime().service<engine::InputSystem>();
    // A tilt held while the page opens must come back before it counts.
    const engine::Vec2 v = input ? input->value(engine::InputSystem::kMoveAction) : engine::Vec2{};
    heldX_ = std::fabs(v.x) >= kPress;
    heldY_ = std::fabs(v.y) >= kPress;
    FocusFirst();
}

void MenuFocus::onFrame() {
    // The focused item went away (the start menu swaps Start for Continue on its first frame).
    if (!usable(index_)) FocusFirst();
    followPointer();
    // Layout may move the items (a resized screen); the marker follows.
    placeMarker();
}

void MenuFocus::FocusFirst() {
    index_ = 0;
    if (!usable(index_)) step(1);
    placeMarker();
}

void MenuFocus::FocusLast() {
    index_ = static_cast<int>(items.size()) - 1;
    if (!usable(index_)) step(-1);
    placeMarker();
}

void MenuFocus::followPointer() {
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        if (i == index_ || !usable(i)) continue;
        const auto* button = items[i]->gameObject().getComponent<engine::Button>();
        if (button && button->isHighlighted()) {
            index_ = i;
            return;
        }
    }
}

void MenuFocus::focus(int index) {
    index_ = index;
    // The keys lead now: a pointer resting on another item must not look chosen as well.
    for (engine::RectTransform* item : items)
        if (item)
            if (auto* button = item->gameObject().getComponent<engine::Button>())
                button->hideHoverLook();
    placeMarker();
}

void MenuFocus::step(int delta) {
    const int n = static_cast<int>(items.size());
    for (int k = 1; k <= n; ++k) {
        const int i = ((index_ + delta * k) % n + n) % n;  // wraps at both ends
        if (usable(i)) {
            focus(i);
            return;
        }
    }
    placeMarker();
}

void MenuFocus::stepRow(int delta) {
    // To the row above or below (wrapping), onto its usable item nearest the focused column; a
    // row with nothing usable (all levels locked) is passed over.
    const int n = static_cast<int>(items.size());
    const int rows = (n + columns - 1) / columns;
    const int column = index_ % columns;
    int row = index_ / columns;
    for (int k = 1; k <= rows; ++k) {
        row = ((row + delta) % rows + rows) % rows;
        int best = -1;
        for (int i = row * columns; i < std::min(n, (row + 1) * columns); ++i)
            if (usable(i) &&
                (best < 0 || std::abs(i % columns - column) < std::abs(best % columns - column)))
                best = i;
        if (best >= 0) {
            focus(best);
            return;
        }
    }
}

void MenuFocus::stepInRow(int delta) {
    // Along the focused item's row only; past its end the page's edge bindings take over.
    const int n = static_cast<int>(items.size());
    const int cols = columns > 1 ? columns : n;
    const int rowStart = index_ / cols * cols;
    const int rowEnd = std::min(rowStart + cols, n);
    for (int i = index_ + delta; i >= rowStart && i < rowEnd; i += delta)
        if (usable(i)) {
            focus(i);
            return;
        }
    engine::invokeAll(runtime(), delta < 0 ? onPastLeft : onPastRight);
}

void MenuFocus::placeMarker() {
    if (!marker) return;
    const bool show = usable(index_);
    marker->gameObject().setActive(show);
    if (!show) return;
    engine::RectTransform& item = *items[index_];
    marker->anchorMin = item.anchorMin;
    marker->anchorMax = item.anchorMax;
    marker->pivot = item.pivot;
    marker->anchoredPosition = item.anchoredPosition;
    marker->sizeDelta = {item.sizeDelta.x + 2 * kMargin, item.sizeDelta.y + 2 * kMargin};
}

void MenuFocus::OnMoveInput(const engine::InputContext& context) {
    const engine::Vec2 v = context.value;
    const bool y = std::fabs(v.y) >= kPress, x = std::fabs(v.x) >= kPress;
    if (!listening()) {
        heldY_ = y;
        heldX_ = x;
        return;
    }
    // Up the page is towards the first item; in a grid a row is `columns` items.
    if (y && !heldY_) {
        if (columns > 1)
            stepRow(v.y > 0 ? -1 : 1);
        else
            step(v.y > 0 ? -1 : 1);
    }
    if (x && !heldX_ && usable(index_)) {
        const int dir = v.x > 0 ? 1 : -1;
        if (auto* slider = items[index_]->gameObject().getComponent<engine::Slider>())
            slider->setValue(slider->value +
                             dir * sliderStep * (slider->maxValue - slider->minValue));
        else if (columns > 1 || !onPastLeft.empty() || !onPastRight.empty())
            stepInRow(dir);
    }
    heldY_ = y;
    heldX_ = x;
}

void MenuFocus::OnConfirmInput() {
    if (!listening() || !usable(index_)) return;
    if (auto* button = items[index_]->gameObject().getComponent<engine::Button>()) button->click();
}

void MenuFocus::OnBackInput() {
    if (!listening() || !backItem || !backItem->gameObject().activeInHierarchy()) return;
    if (auto* button = backItem->gameObject().getComponent<engine::Button>()) button->click();
}
