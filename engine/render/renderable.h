// What a camera draws: components that put pictures of the world on the screen (sprite
// renderers, tilemaps). The renderer gathers the active ones when the scene graph changes and
// keeps them in a cull grid (cull_grid.h) by their world boxes; each camera takes from it those
// that may meet its view, keeps those on its culling layers that do (visibleIn), and draws
// them by sorting order, then depth (a larger z is farther away and drawn first), then scene
// order.
//
// The box a renderable reports must hold everything visibleIn can accept. It may change with
// the object's transform (the renderer hears of moves from the runtime's move log) and with the
// renderable's own look: a renderable whose look changes its box calls boundsChanged().
#pragma once

#include "engine/core/object.h"
#include "engine/render/camera.h"

namespace engine {

class Renderer;
class Renderable;

/// Where a renderable can show: nowhere, within a world box, or anywhere (tested every time).
struct CullBox {
    enum class Kind { Nothing, Box, Everywhere };
    Kind kind = Kind::Nothing;
    Vec2 lo, hi;  // the box's lower-left and upper-right corners (Kind::Box)
};

/// Hears of renderables whose box changed other than by a move, and of those that go.
class BoundsListener {
  public:
    /// The renderable's box may have changed.
    virtual void boundsChanged(Renderable& renderable) = 0;
    /// The renderable is being destroyed: forget it.
    virtual void forget(Renderable& renderable) = 0;

  protected:
    ~BoundsListener() = default;
};

class Renderable : public Component {
  public:
    ~Renderable() override {
        if (listener_) listener_->forget(*this);
    }

    /// The sorting order; higher orders draw on top.
    virtual int drawOrder() const = 0;
    /// True if anything of it can show in that view (cheap bounds test).
    virtual bool visibleIn(const CameraView& view) const = 0;
    /// Draws it into the view.
    virtual void draw(Renderer& renderer, const CameraView& view) = 0;
    /// Where it can show now (everything visibleIn accepts lies in it).
    virtual CullBox cullBox() const = 0;
    /// True only if drawing it into the view writes every pixel of that screen area with an
    /// opaque colour, whatever was there before (so the camera's clear of it can be skipped).
    virtual bool coversOpaquely(const CameraView& view, const PixelRect& area) const {
        (void)view;
        (void)area;
        return false;
    }

    /// Sets who hears of its box changes (null: nobody) and the place it keeps it at.
    void watchBounds(BoundsListener* listener, int slot) {
        listener_ = listener;
        boundsSlot_ = slot;
    }
    /// Who hears of its box changes, or null.
    BoundsListener* boundsListener() const { return listener_; }
    /// The place its listener keeps it at.
    int boundsSlot() const { return boundsSlot_; }

  protected:
    /// Tells the listener that its box may have changed (a new picture, a flip).
    void boundsChanged() {
        if (listener_) listener_->boundsChanged(*this);
    }

  private:
    BoundsListener* listener_ = nullptr;
    int boundsSlot_ = -1;
};

}  // namespace engine
