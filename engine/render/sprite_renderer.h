// Draws a sprite at its object's world transform: position at the sprite's pivot, scaled by
// the world scale, mirrored when the transform mirrors (a 180° turn about y, or a negative
// scale) and turned by the world rotation about z. flipX / flipY mirror the picture about the
// pivot like a negative scale would. The colour modulates the picture; its alpha follows the
// rule of types.h (at or below 0 nothing is drawn, at or above 1 opaque).
//
// The picture and the flips are set through their setters: they change where the sprite can
// show, and the renderer's cull grid hears of it (see renderable.h). The colour does not.
#pragma once

#include <memory>

#include "engine/render/renderable.h"
#include "engine/render/sprite.h"

namespace engine {

class SpriteRenderer : public Renderable {
  public:
    Color color{1, 1, 1, 1};
    int sortingOrder = 0;

    /// The picture it draws, or null.
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    /// Shows another picture (null: nothing).
    void setSprite(std::shared_ptr<Sprite> sprite);
    /// True while the picture is mirrored left to right.
    bool flipX() const { return flipX_; }
    /// Mirrors the picture left to right, or not.
    void setFlipX(bool on);
    /// True while the picture is mirrored top to bottom.
    bool flipY() const { return flipY_; }
    /// Mirrors the picture top to bottom, or not.
    void setFlipY(bool on);

    int drawOrder() const override { return sortingOrder; }
    bool visibleIn(const CameraView& view) const override;
    void draw(Renderer& renderer, const CameraView& view) override;
    CullBox cullBox() const override;
    bool coversOpaquely(const CameraView& view, const PixelRect& area) const override;
    /// The sprite's world corners' bounding box (lower-left, upper-right); false without a sprite.
    bool worldBounds(Vec2& lo, Vec2& hi) const;
    /// Describes its data fields to the component registry.
    static void describeFields(TypeBuilder<SpriteRenderer>& t);

  private:
    std::shared_ptr<Sprite> sprite_;
    bool flipX_ = false;
    bool flipY_ = false;
};

}  // namespace engine
