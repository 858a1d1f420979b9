/*
 * Keeps a button's press and hover state from pointer events, tints a graphic to match and runs
 * the click actions. The pointer handlers change pressedBy_ and hoverCount_ and then call
 * updateTint, which derives the colour afresh from the current state. Clicks from the pointer and
 * from code both go through click().
 */
#include "engine/ui/button.h"

#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/ui/link.h"

namespace engine {

static Registration<Button> buttonRegistration(
    "Button", "Calls its bindings when clicked (released over itself after a press)", [](auto& t) {
        t.field("interactable", &Button::interactable, "reacts to the pointer");
        t.field("targetGraphic", &Button::targetGraphic,
                "the graphic to tint (default: the one on this object)");
        t.field("normalColor", &Button::normalColor, "tint at rest");
        t.field("highlightedColor", &Button::highlightedColor, "tint while hovered");
        t.field("pressedColor", &Button::pressedColor, "tint while held");
        t.field("disabledColor", &Button::disabledColor, "tint when not interactable");
        t.field("onClick", &Button::onClick, "operations called on a click, in order");
        t.op("Click", &Button::click);
    });
// A reference to this empty function is enough for a linker to take this object file, and the
// registration above, out of a static library.
void ui_link::button() {}

Graphic* Button::target() const {
    return targetGraphic ? targetGraphic : gameObject().getComponent<Graphic>();
}

// The order of the tests sets the priority. A held button shows the pressed tint only while
// hovered, so dragging off it returns to normal; it tests isHovered, so a hidden hover look does
// not suppress the pressed tint.
void Button::updateTint() {
    Graphic* g = target();
    if (!g) return;
    if (!interactable)
        g->tint = disabledColor;
    else if (isPressed() && isHovered())
        g->tint = pressedColor;
    else if (isHighlighted())
        g->tint = highlightedColor;
    else
        g->tint = normalColor;
}

void Button::click(int pointerId) {
    // Checked once, before the bindings: if one of them disables the button, the code handlers
    // still run.
    if (!interactable || !isActiveAndEnabled()) return;
    invokeAll(runtime(), onClick);
    clicked.raise(this, ClickArgs{pointerId});
}

void Button::setInteractable(bool on) {
    interactable = on;
    // -1 means no pointer holds the button, so pointer ids must not be negative.
    if (!on) pressedBy_ = -1;
    updateTint();
}

void Button::onPointerDown(const PointerEvent& e) {
    if (!interactable) return;
    pressedBy_ = e.pointerId;
    updateTint();
}
void Button::onPointerUp(const PointerEvent& e) {
    // Only the pointer that pressed last ends the press; releasing another leaves it held.
    if (pressedBy_ == e.pointerId) pressedBy_ = -1;
    updateTint();
}
void Button::onPointerClick(const PointerEvent& e) {
    click(e.pointerId);
}
void Button::hideHoverLook() {
    if (hoverLookHidden_ || hoverCount_ == 0) return;
    hoverLookHidden_ = true;
    updateTint();
}
void Button::onPointerEnter(const PointerEvent&) {
    ++hoverCount_;
    hoverLookHidden_ = false;
    updateTint();
}
void Button::onPointerExit(const PointerEvent&) {
    // An exit may follow onDisable, which has already zeroed the count, so it must not drop below
    // 0.
    if (hoverCount_ > 0) --hoverCount_;
    updateTint();
}
void Button::onEnable() {
    updateTint();
}
void Button::onDisable() {
    // A pointer held or hovering when the button went away must not leave it stuck.
    pressedBy_ = -1;
    hoverCount_ = 0;
    updateTint();
}

}  // namespace engine
