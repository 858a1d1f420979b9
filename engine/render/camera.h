// Cameras: an orthographic view of the world drawn into a viewport of the screen.
//
// The viewport is given in fractions of the screen with the origin at the bottom-left (0, 0,
// 1, 1 is the whole screen) and is clamped to the screen. The orthographic size is half the
// height of the view in world units; the width follows the viewport's shape. The view is
// centred on the camera object's world position (x, y). A camera draws the sprites and
// tilemaps of objects whose layer bit is set in its culling mask. Cameras draw in ascending
// depth (then scene order), each clearing its viewport to its background colour first.
#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/render/types.h"

namespace engine {

/// What one camera sees this frame: its screen rectangle and the world rectangle it shows.
struct CameraView {
    PixelRect viewport;       // screen pixels
    Vec2 center;              // world point at the viewport's centre
    float pixelsPerUnit = 0;  // screen pixels per world unit
    Vec2 halfExtents;         // half the view's width and height in world units

    /// A world point as a screen pixel position (y down).
    Vec2 worldToScreen(Vec2 world) const {
        return {viewport.x + viewport.w * 0.5f + (world.x - center.x) * pixelsPerUnit,
                viewport.y + viewport.h * 0.5f - (world.y - center.y) * pixelsPerUnit};
    }
    /// A screen pixel position as a world point.
    Vec2 screenToWorld(Vec2 screen) const {
        if (pixelsPerUnit <= 0) return center;
        return {center.x + (screen.x - viewport.x - viewport.w * 0.5f) / pixelsPerUnit,
                center.y - (screen.y - viewport.y - viewport.h * 0.5f) / pixelsPerUnit};
    }
    /// The lower-left corner of the view in world units.
    Vec2 worldMin() const { return center - halfExtents; }
    /// The upper-right corner of the view in world units.
    Vec2 worldMax() const { return center + halfExtents; }
    /// True if a world box (given by its corners) meets the view.
    bool overlaps(Vec2 boxMin, Vec2 boxMax) const {
        const Vec2 lo = worldMin(), hi = worldMax();
        return boxMax.x > lo.x && boxMin.x < hi.x && boxMax.y > lo.y && boxMin.y < hi.y;
    }
    /// True if the view shows anything.
    bool valid() const { return !viewport.empty() && pixelsPerUnit > 0; }
};

class Camera : public Component {
  public:
    static constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

    float orthographicSize = 5;  // half the view height, world units
    Color backgroundColor{0, 0, 0, 1};
    float depth = 0;                         // higher depths draw later, on top
    ScreenRect viewport{0, 0, 1, 1};         // fractions of the screen, origin bottom-left
    std::uint32_t cullingMask = kAllLayers;  // bit n set: draws objects on layer n
    bool clearBackground = true;             // fill the viewport with the background first

    /// The view for a screen of that size in pixels.
    CameraView view(Vec2 screenSize) const;
    /// The view on the renderer's screen (1920x1080 when the runtime has no renderer).
    CameraView view() const;
    /// A screen pixel position (top-left origin, y down) as a world point.
    Vec2 screenToWorld(Vec2 screenPixel) const { return view().screenToWorld(screenPixel); }
    /// A world point as a screen pixel position.
    Vec2 worldToScreen(Vec2 world) const { return view().worldToScreen(world); }
    /// True if this camera draws objects on that layer (0..31).
    bool drawsLayer(int layer) const {
        return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u;
    }
};

/// Screen rectangles in data: [x, y, width, height].
template <>
struct FieldCodec<ScreenRect> {
    /// The type name in messages and the field table.
    static const char* name() { return "rect"; }
    /// Reads a value from data; false with ctx.error set when it is not one.
    static bool read(const Json& j, ScreenRect& out, FieldContext& ctx);
    /// Writes a value back to data.
    static Json write(ScreenRect r) { return Json::array({r.x, r.y, r.w, r.h}); }
};

}  // namespace engine
