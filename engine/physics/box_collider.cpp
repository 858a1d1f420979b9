#include "engine/physics/box_collider.h"

#include <cmath>

namespace engine {

static Registration<BoxCollider2D> boxReg("BoxCollider2D", "a rectangle collider", [](auto& t) {
    describeColliderFields(t);
    t.field("size", &BoxCollider2D::size, "width and height (local units)");
});

void BoxCollider2D::buildShapes(ShapeSink& sink) const {
    const float hx = std::fabs(size.x) * 0.5f, hy = std::fabs(size.y) * 0.5f;
    const Vec2 corners[4] = {offset + Vec2{-hx, -hy}, offset + Vec2{hx, -hy}, offset + Vec2{hx, hy},
                             offset + Vec2{-hx, hy}};
    sink.polygon(corners, 4);
}

std::uint64_t BoxCollider2D::shapeDigest() const {
    return digestOf(baseDigest(), size);
}

}  // namespace engine
