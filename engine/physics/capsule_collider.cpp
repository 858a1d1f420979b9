#include "engine/physics/capsule_collider.h"

#include <cmath>

namespace engine {

/// Capsule directions in data: "vertical" or "horizontal" (or 0, 1).
template <>
struct FieldCodec<CapsuleDirection> {
    static const char* name() { return "capsule direction"; }
    static bool read(const Json& j, CapsuleDirection& out, FieldContext& ctx) {
        if (j == "vertical" || j == 0) {
            out = CapsuleDirection::Vertical;
            return true;
        }
        if (j == "horizontal" || j == 1) {
            out = CapsuleDirection::Horizontal;
            return true;
        }
        ctx.error = "expected \"vertical\" or \"horizontal\", got " + describeJson(j);
        return false;
    }
    static Json write(CapsuleDirection d) {
        return d == CapsuleDirection::Horizontal ? "horizontal" : "vertical";
    }
};

static Registration<CapsuleCollider2D> capsuleReg("CapsuleCollider2D",
                                                  "a capsule collider (a box with round ends)",
                                                  [](auto& t) {
                                                      CapsuleCollider2D::describeFields(t);
                                                  });

void CapsuleCollider2D::describeFields(TypeBuilder<CapsuleCollider2D>& t) {
    describeColliderFields(t);
    t.field("size", &CapsuleCollider2D::size_, "overall width and height (local units)");
    t.field("direction", &CapsuleCollider2D::direction_,
            "where the round ends are: \"vertical\" (top and bottom) or \"horizontal\"");
}

namespace {
// Below this straight length (world units) the box between the round ends would be too thin
// for Box2D: the capsule is then one circle.
constexpr float kMinStraight = 0.01f;
}  // namespace

void CapsuleCollider2D::buildShapes(ShapeSink& sink) const {
    const Vec2 k = sink.axisScale();
    const bool vertical = direction_ == CapsuleDirection::Vertical;
    const Vec2 size = size_, offset = this->offset();
    // Work along the capsule's own axes: `along` is the length, `across` the thickness.
    const float alongScale = vertical ? k.y : k.x;
    const float acrossScale = vertical ? k.x : k.y;
    const float along = std::fabs(vertical ? size.y : size.x) * alongScale;
    const float across = std::fabs(vertical ? size.x : size.y) * acrossScale;
    const float radius = across * 0.5f;
    const float straight = along - across;
    if (straight < kMinStraight || alongScale <= 0 || acrossScale <= 0) {
        sink.circle(offset, radius);
        return;
    }
    // Back to local units for the points (the sink applies the scale).
    const float halfStraight = straight * 0.5f / alongScale;
    const float halfAcross = radius / acrossScale;
    auto local = [&](float a, float c) { return vertical ? Vec2{c, a} : Vec2{a, c}; };
    const Vec2 box[4] = {
        offset + local(-halfStraight, -halfAcross), offset + local(halfStraight, -halfAcross),
        offset + local(halfStraight, halfAcross), offset + local(-halfStraight, halfAcross)};
    sink.polygon(box, 4);
    sink.circle(offset + local(-halfStraight, 0), radius);
    sink.circle(offset + local(halfStraight, 0), radius);
}

std::uint64_t CapsuleCollider2D::shapeDigest() const {
    return digestOf(digestOf(baseDigest(), size_), direction_);
}

}  // namespace engine
