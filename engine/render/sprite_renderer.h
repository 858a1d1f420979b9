// Draws a sprite at its object's world transform: position at the sprite's pivot, scaled by
// the world scale, mirrored when the transform mirrors (a 180° turn about y, or a negative
// scale) and turned by the world rotation about z. flipX / flipY mirror the picture about the
// pivot like a negative scale would. The colour modulates the picture; its alpha follows the
// rule of types.h (at or below 0 nothing is drawn, at or above 1 opaque).
#pragma once

#include <memory>

#include "engine/render/renderable.h"
#include "engine/render/sprite.h"

namespace engine {

class SpriteRenderer : public Renderable {
  public:
    std::shared_ptr<Sprite> sprite;
    Color color{1, 1, 1, 1};
    int sortingOrder = 0;
    bool flipX = false;
    bool flipY = false;

    int drawOrder() const override { return sortingOrder; }
    bool visibleIn(const CameraView& view) const override;
    void draw(Renderer& renderer, const CameraView& view) override;
    /// The sprite's world corners' bounding box (lower-left, upper-right); false without a sprite.
    bool worldBounds(Vec2& lo, Vec2& hi) const;
};

}  // namespace engine
