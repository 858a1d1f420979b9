// UI rectangles: a rectangle placed relative to its parent's rectangle by anchors, an
// anchored position, a size delta and a pivot.
//
// Space. Everything under an overlay canvas lives in one "world" space: window pixels with the
// origin at the bottom-left corner and y up (see canvas.h). World positions of rectangles are
// points of that space, and UISystem::screenToWorldPointInRectangle turns a pointer's window
// position into one, so code can move a handle to a mark by copying x from one world position
// to the other.
//
// Layout. A rectangle's size is its parent rectangle's size times (anchorMax - anchorMin) plus
// sizeDelta; its pivot sits at the anchor reference point (the point at fraction `pivot` of the
// anchor box) plus anchoredPosition, in the parent's local space. The object's transform
// carries the result: localPosition x and y are rewritten from the anchored position by every
// layout pass (z and localScale are the transform's own). A direct move of the transform (for
// instance Transform::setPosition) is adopted by the next layout pass as a new anchored
// position, so either way of moving a rectangle sticks. The queries below bring the layout of
// the rectangle's ancestors up to date first, so they are right even in the middle of a frame.
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Canvas;

/// An axis-aligned rectangle: the corner with the smallest coordinates and the size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr Vec2 size() const { return {width, height}; }
    /// True if the point lies inside or on the border.
    constexpr bool contains(Vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    /// The overlap of two rectangles (zero size when they do not meet).
    Rect intersect(const Rect& o) const;
    /// The rectangle spanning two corners given in any order.
    static Rect fromCorners(Vec2 a, Vec2 b);
    constexpr bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};

    /// The rectangle in its own local space (the pivot at the origin), before scaling.
    Rect rect();
    /// Width and height before scaling.
    Vec2 size();
    /// World position of the pivot.
    Vec3 position();
    /// Moves the pivot to a world position; the anchored position follows.
    void setPosition(Vec3 world);
    /// The four corners in world space: bottom-left, top-left, top-right, bottom-right.
    void worldCorners(Vec2 out[4]);
    /// The world-space bounds of the rectangle (axis aligned).
    Rect worldRect();
    /// The rectangle in window pixels (origin top-left, y down), as drawn by an overlay canvas.
    Rect screenRect();
    /// Sets the size along the current anchors (sizeDelta follows).
    void setSize(Vec2 size);
    /// Maps a world point into this rectangle's local space (pivot at the origin).
    Vec2 worldToLocal(Vec2 world);

    /// The parent object's rectangle, or null when the parent is not a UI object.
    RectTransform* parentRect() const;
    /// The outermost canvas above (or on) this object, or null outside any canvas.
    Canvas* rootCanvas() const;

    /// Writes this rectangle's place into its transform from its parent's current layout,
    /// adopting a direct move of the transform first (see the file comment).
    void applyLayout();
    /// Brings the layout of every ancestor and of this rectangle up to date.
    void refreshLayout();

  private:
    Vec2 anchorReference(const Rect& parent) const;
    Rect parentRectLocal();
    Vec2 lastLocal_{};
    bool laidOut_ = false;
};

}  // namespace engine
