/*
 * Polls the button or key on the same object and puts the matching sprite on its image. onCreated
 * looks up the components and settles the normal sprite; onEnable and onFrame then both call
 * show(), which takes its choice from Current(). Without an image, or with neither input
 * component, show() does nothing.
 */
#include "ButtonSprites.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/on_screen_button.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

static engine::Registration<ButtonSprites> buttonSpritesRegistration(
    "ButtonSprites", "Shows the picture of the state its button is in (hover, pressed, disabled)",
    [](auto& t) {
        t.field("normalSprite", &ButtonSprites::normalSprite,
                "the picture at rest (default: the image's own sprite)");
        t.field("highlightedSprite", &ButtonSprites::highlightedSprite,
                "the picture while the pointer is over it");
        t.field("pressedSprite", &ButtonSprites::pressedSprite, "the picture while it is held");
        t.field("disabledSprite", &ButtonSprites::disabledSprite,
                "the picture while it is not interactable");
    });

void ButtonSprites::onCreated() {
    image_ = gameObject().getComponent<engine::Image>();
    button_ = gameObject().getComponent<engine::Button>();
    key_ = gameObject().getComponent<engine::OnScreenButton>();
    if (!image_ || (!button_ && !key_)) {
        engine::log::error("ButtonSprites on \"" + gameObject().path() +
                           "\" needs an Image and a Button or OnScreenButton on its object; "
                           "it shows no states");
        return;
    }
    // Has to happen before show() first replaces the image's sprite, or a state's picture would be
    // taken for the one at rest.
    if (!normalSprite) normalSprite = image_->sprite;
}

void ButtonSprites::onEnable() {
    show();
}

void ButtonSprites::onFrame() {
    show();
}

// The order of the tests is the priority: a disabled button wins over a held key, and a press wins
// over the highlight. A press whose pointer has left the button does not count as pressed.
const std::shared_ptr<engine::Sprite>& ButtonSprites::Current() const {
    const std::shared_ptr<engine::Sprite>* pick = &normalSprite;
    if (button_ && !button_->interactable)
        pick = &disabledSprite;
    else if ((button_ && button_->isPressed() && button_->isHovered()) || (key_ && key_->isHeld()))
        pick = &pressedSprite;
    else if (button_ && button_->isHighlighted())
        pick = &highlightedSprite;
    return *pick ? *pick : normalSprite;
}

void ButtonSprites::show() {
    if (!image_ || (!button_ && !key_)) return;
    const auto& sprite = Current();
    if (image_->sprite != sprite) image_->sprite = sprite;
}
