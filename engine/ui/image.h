// A picture in a UI rectangle: a sprite stretched over the rectangle (or fitted inside it,
// keeping the sprite's shape, with preserveAspect), modulated by the colour. Without a sprite
// it fills the rectangle with the colour.
#pragma once

#include <memory>

#include "engine/ui/graphic.h"

namespace engine {

class Sprite;

class Image : public Graphic {
  public:
    std::shared_ptr<Sprite> sprite;
    bool preserveAspect = false;

    /// The part of the rectangle the picture covers, in local space.
    Rect drawRectLocal();

    void draw(UIDrawContext& context) override;
};

}  // namespace engine
