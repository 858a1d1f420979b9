#include "Menu/MenuFocus.h"

#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/input/input_context.h"
#include "engine/input/input_system.h"
#include "engine/input/player_input.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"

namespace {
engine::Registration<MenuFocus> registration(
    "MenuFocus", "Walks a focus over a menu page with the move and confirm actions", [](auto& t) {
        t.field("items", &MenuFocus::items, "the focusable items, top to bottom")
            .field("marker", &MenuFocus::marker, "drawn behind the focused item")
            .field("sliderStep", &MenuFocus::sliderStep,
                   "how far one nudge moves a slider (fraction of its range)");
        t.op("OnConfirmInput", &MenuFocus::OnConfirmInput);
    });
engine::InputOperations::Registration<MenuFocus> inputOps("MenuFocus", {{"OnMoveInput",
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

bool MenuFocus::listening() const {
    // The press that opened this page is still being handed out; it belongs to the page before.
    return isActiveAndEnabled() && !items.empty() && runtime().time().frameCount() != shownFrame_;
}

void MenuFocus::onEnable() {
    shownFrame_ = runtime().time().frameCount();
    auto* input = runtime().service<engine::InputSystem>();
    index_ = 0;
    // A tilt held while the page opens must come back before it counts.
    const engine::Vec2 v = input ? input->value(engine::InputSystem::kMoveAction) : engine::Vec2{};
    heldX_ = std::fabs(v.x) >= kPress;
    heldY_ = std::fabs(v.y) >= kPress;
    if (!usable(index_)) step(1);
    placeMarker();
}

void MenuFocus::onFrame() {
    // Layout may move the items (a resized screen); the marker follows.
    placeMarker();
}

void MenuFocus::step(int delta) {
    const int n = static_cast<int>(items.size());
    for (int k = 1; k <= n; ++k) {
        const int i = ((index_ + delta * k) % n + n) % n;  // wraps at both ends
        if (usable(i)) {
            index_ = i;
            break;
        }
    }
    placeMarker();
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
    if (y && !heldY_) step(v.y > 0 ? -1 : 1);  // up the page is towards the first item
    if (x && !heldX_ && usable(index_))
        if (auto* slider = items[index_]->gameObject().getComponent<engine::Slider>())
            slider->setValue(slider->value + (v.x > 0 ? 1.0f : -1.0f) * sliderStep *
                                                 (slider->maxValue - slider->minValue));
    heldY_ = y;
    heldX_ = x;
}

void MenuFocus::OnConfirmInput() {
    if (!listening() || !usable(index_)) return;
    if (auto* button = items[index_]->gameObject().getComponent<engine::Button>()) button->click();
}
