/*
 * Turns anchors, pivot, anchoredPosition and sizeDelta into a size and a local position. Sizes are
 * computed on demand by asking the parent rectangle, up to a root canvas that supplies its own;
 * positions are written to the Transform by applyLayout. The world-space queries first call
 * refreshLayout, which places the chain of parent rectangles from the top down. lastLocal_ and
 * laidOut_ record the last placement, so that a Transform moved from elsewhere is carried back
 * into anchoredPosition.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/link.h"
#include "engine/ui/ui_system.h"

namespace engine {

static Registration<RectTransform> rectTransformRegistration(
    "RectTransform", "A UI rectangle placed by anchors, anchored position, size and pivot",
    [](auto& t) {
        t.field("anchorMin", &RectTransform::anchorMin,
                "lower-left anchor, fractions of the parent rectangle");
        t.field("anchorMax", &RectTransform::anchorMax,
                "upper-right anchor, fractions of the parent rectangle");
        t.field("anchoredPosition", &RectTransform::anchoredPosition,
                "pivot offset from the anchor reference point, parent units");
        t.field("sizeDelta", &RectTransform::sizeDelta,
                "size beyond the anchor box (the size itself when both anchors meet)");
        t.field("pivot", &RectTransform::pivot, "the point the rectangle is placed and scaled by");
    });
void ui_link::rectTransform() {}

// Rectangles that do not meet give a size of 0 instead of a negative one: 0 to 10 against 20 to 30
// yields x 20, width 0.
Rect Rect::intersect(const Rect& o) const {
    float x0 = std::max(xMin(), o.xMin()), y0 = std::max(yMin(), o.yMin());
    float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect Rect::fromCorners(Vec2 a, Vec2 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y)};
}

RectTransform* RectTransform::parentRect() const {
    GameObject* p = gameObject().parent();
    return p ? p->getComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::rootCanvas() const {
    Canvas* found = nullptr;
    // The walk goes on after a hit, so the outermost canvas wins.
    for (GameObject* o = &gameObject(); o; o = o->parent())
        if (auto* c = o->getComponent<Canvas>()) found = c;
    return found;
}

Vec2 RectTransform::size() {
    if (auto* c = gameObject().getComponent<Canvas>(); c && c->isRoot()) return c->size();
    RectTransform* p = parentRect();
    if (!p) return sizeDelta;
    Vec2 ps = p->size();
    // A parent 400 wide with anchors 0.25 and 0.75 and a sizeDelta of -20 gives 400 * 0.5 - 20 =
    // 180.
    return {ps.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            ps.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

Rect RectTransform::rect() {
    Vec2 s = size();
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

void RectTransform::setSize(Vec2 s) {
    Vec2 now = size();
    // sizeDelta is a plain addend in size(), so adding the difference works for any anchors: going
    // from 180 to 200 turns -20 into 0. A root canvas ignores sizeDelta, so its size stays the
    // same.
    sizeDelta = sizeDelta + (s - now);
}

Rect RectTransform::parentRectLocal() {
    RectTransform* p = parentRect();
    return p ? p->rect() : Rect{};
}

Vec2 RectTransform::anchorReference(const Rect& parent) const {
    // The pivot picks a point within the anchor box: a parent from -200, 400 wide, with anchors
    // 0.25 and 0.75 and pivot 0.5 gives -200 + 400 * 0.5 = 0.
    return {parent.x + parent.width * (anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x),
            parent.y + parent.height * (anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y)};
}

void RectTransform::applyLayout() {
    if (auto* c = gameObject().getComponent<Canvas>(); c && c->isRoot()) {
        c->applyLayout();
        return;
    }
    Transform& t = transform();
    Vec2 ref = anchorReference(parentRectLocal());
    Vec2 local = t.localPosition().xy();
    // Someone moved the transform itself since the last pass: keep that place.
    if (laidOut_ && !(local == lastLocal_)) anchoredPosition = local - ref;
    Vec2 placed = ref + anchoredPosition;
    t.setLocalPosition({placed.x, placed.y, t.localPosition().z});
    // The next pass compares exactly against this value, so it must match what was just written; a
    // stale one would look like an outside move.
    lastLocal_ = placed;
    laidOut_ = true;
}

// Only this object and its chain of parent rectangles are placed; siblings and children are not.
void RectTransform::refreshLayout() {
    if (RectTransform* p = parentRect()) p->refreshLayout();
    applyLayout();
}

Vec3 RectTransform::position() {
    refreshLayout();
    return transform().position();
}

void RectTransform::setPosition(Vec3 world) {
    refreshLayout();
    transform().setPosition(world);
    if (auto* c = gameObject().getComponent<Canvas>(); c && c->isRoot()) return;  // screen-driven
    Vec2 local = transform().localPosition().xy();
    // The world move is translated back into an anchor offset, or the next layout would return the
    // object to its old place.
    anchoredPosition = local - anchorReference(parentRectLocal());
    lastLocal_ = local;
    laidOut_ = true;
}

void RectTransform::worldCorners(Vec2 out[4]) {
    refreshLayout();
    Rect r = rect();
    const Transform& t = transform();
    // The order is lower-left, upper-left, upper-right, lower-right in local space.
    out[0] = t.transformPoint({r.xMin(), r.yMin(), 0}).xy();
    out[1] = t.transformPoint({r.xMin(), r.yMax(), 0}).xy();
    out[2] = t.transformPoint({r.xMax(), r.yMax(), 0}).xy();
    out[3] = t.transformPoint({r.xMax(), r.yMin(), 0}).xy();
}

Rect RectTransform::worldRect() {
    Vec2 c[4];
    worldCorners(c);
    Vec2 lo = c[0], hi = c[0];
    for (const Vec2& p : c) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return Rect::fromCorners(lo, hi);
}

Rect RectTransform::screenRect() {
    Rect w = worldRect();
    Canvas* c = rootCanvas();
    float h = c ? c->screenSize().y : 0;
    // The top edge in y-up space becomes the y of the y-down rectangle: with a screen height of
    // 600 and yMax 500 it is 100.
    return {w.x, h - w.yMax(), w.width, w.height};
}

Vec2 RectTransform::worldToLocal(Vec2 world) {
    refreshLayout();
    // The object's own z is used so that the point lies in its plane before the inverse transform.
    return transform().inverseTransformPoint({world, transform().position().z}).xy();
}

}  // namespace engine
