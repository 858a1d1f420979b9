/*
 * Registers Mask, reads its insets from JSON and computes the clip as the object's rectangle
 * shrunk by them. clipRectWorld refreshes the layout first, then takes the corners of
 * clipRectLocal through the transform.
 */
#include "engine/ui/mask.h"

#include <algorithm>

#include "engine/ui/link.h"

namespace engine {

static Registration<Mask> maskRegistration(
    "Mask", "Clips the object's children to its rectangle shrunk by four insets", [](auto& t) {
        t.field("insets", &Mask::insets,
                "[left, bottom, right, top], local units inward from each edge");
    });
void ui_link::mask() {}

// On a bad value only ctx.error is set; out keeps what it held.
bool FieldCodec<Insets>::read(const Json& j, Insets& out, FieldContext& ctx) {
    if (!j.is_array() || j.size() != 4 ||
        !std::all_of(j.begin(), j.end(), [](const Json& v) { return v.is_number(); })) {
        ctx.error = "expected [left, bottom, right, top], got " + describeJson(j);
        return false;
    }
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
    return true;
}

Rect Mask::clipRectLocal() {
    RectTransform* rt = gameObject().getComponent<RectTransform>();
    if (!rt) return {};
    Rect r = rt->rect();
    // A width of 100 with left 10 and right 20 leaves 70; with 60 on both sides the edges cross
    // and the width becomes 0.
    float x0 = r.xMin() + insets.left, x1 = r.xMax() - insets.right;
    float y0 = r.yMin() + insets.bottom, y1 = r.yMax() - insets.top;
    // Insets that cross leave nothing visible rather than a flipped rectangle.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect Mask::clipRectWorld() {
    RectTransform* rt = gameObject().getComponent<RectTransform>();
    if (!rt) return {};
    rt->refreshLayout();
    Rect r = clipRectLocal();
    const Transform& t = transform();
    // The bounds start inverted so the first corner replaces both. All four corners are tried
    // because rotation can make any of them the extreme.
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (Vec2 p : {Vec2{r.xMin(), r.yMin()}, Vec2{r.xMin(), r.yMax()}, Vec2{r.xMax(), r.yMax()},
                   Vec2{r.xMax(), r.yMin()}}) {
        Vec2 w = t.transformPoint({p, 0}).xy();
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
    }
    return Rect::fromCorners(lo, hi);
}

}  // namespace engine
