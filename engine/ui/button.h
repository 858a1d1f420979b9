// A clickable element: a release over the element that took the press is a click. A click
// calls the scene-data bindings of `onClick` in order, then the handlers added in code.
// While hovered or pressed the button tints its target graphic (the graphic on its own object
// when none is set); a button that is not interactable shows the disabled tint and ignores the
// pointer.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/binding.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer.h"

namespace engine {

class Button : public Component, public PointerHandler {
  public:
    struct ClickArgs {
        int pointerId = 0;
    };

    bool interactable = true;
    Graphic* targetGraphic = nullptr;
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    std::vector<OperationBinding> onClick;

    /// Handlers added in code; they run after the bindings.
    Event<ClickArgs> clicked;

    /// Clicks the button as a pointer would (bindings, then handlers); nothing when not
    /// interactable.
    void click(int pointerId = 0);
    /// Sets whether the button reacts, updating its tint.
    void setInteractable(bool on);
    /// True while a pointer that pressed it is held.
    bool isPressed() const { return pressedBy_ >= 0; }
    /// True while a pointer is over it.
    bool isHovered() const { return hoverCount_ > 0; }
    /// True while it shows the hover look: hovered, unless the look was taken off since the
    /// pointer came over it.
    bool isHighlighted() const { return hoverCount_ > 0 && !hoverLookHidden_; }
    /// Takes the hover look off until a pointer comes over it again (a keyboard focus moved on).
    void hideHoverLook();

    std::uint32_t pointerEvents() const override {
        return kPressEvents | kPointerEnter | kPointerExit;
    }
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onPointerClick(const PointerEvent& e) override;
    void onPointerEnter(const PointerEvent& e) override;
    void onPointerExit(const PointerEvent& e) override;
    void onEnable() override;
    void onDisable() override;

  private:
    void updateTint();
    Graphic* target() const;
    int pressedBy_ = -1;
    int hoverCount_ = 0;
    bool hoverLookHidden_ = false;
};

}  // namespace engine
