// What a camera draws: components that put pictures of the world on the screen (sprite
// renderers, tilemaps). The renderer gathers the active ones every frame, keeps those on the
// camera's culling layers that meet its view, and draws them by sorting order, then depth (a
// larger z is farther away and drawn first), then scene order.
#pragma once

#include "engine/core/object.h"
#include "engine/render/camera.h"

namespace engine {

class Renderer;

class Renderable : public Component {
  public:
    /// The sorting order; higher orders draw on top.
    virtual int drawOrder() const = 0;
    /// True if anything of it can show in that view (cheap bounds test).
    virtual bool visibleIn(const CameraView& view) const = 0;
    /// Draws it into the view.
    virtual void draw(Renderer& renderer, const CameraView& view) = 0;
};

}  // namespace engine
