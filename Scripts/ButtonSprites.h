// The pictures of a button's states. The art draws a menu button or an on-screen key once per
// state (a gold hover, a sunk press, a greyed disabled look) instead of tinting one picture, so
// this shows the picture of the state the button on the same object is in, as the Button's tint
// would: not interactable, pressed with the pointer over it, hovered; or an OnScreenButton held. A
// state without a picture of its own shows the normal one.
#pragma once

#include <memory>

#include "engine/core/object.h"

namespace engine {
class Button;
class Image;
class OnScreenButton;
class Sprite;
}  // namespace engine

class ButtonSprites : public engine::Component {
  public:
    /// The picture at rest; when left out, the image's own sprite at creation.
    std::shared_ptr<engine::Sprite> normalSprite;
    /// The picture while the pointer is over the button.
    std::shared_ptr<engine::Sprite> highlightedSprite;
    /// The picture while the button is held.
    std::shared_ptr<engine::Sprite> pressedSprite;
    /// The picture while the button is not interactable.
    std::shared_ptr<engine::Sprite> disabledSprite;

    /// The state's picture, as it is shown now.
    const std::shared_ptr<engine::Sprite>& Current() const;

    void onCreated() override;
    void onEnable() override;
    void onFrame() override;

  private:
    void show();

    engine::Image* image_ = nullptr;
    engine::Button* button_ = nullptr;
    engine::OnScreenButton* key_ = nullptr;
};
