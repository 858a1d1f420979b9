/*
 * Supplies what the collider base needs for a rectangle: its four corners as a polygon and a
 * digest that covers its size.
 */
#include "engine/physics/box_collider.h"

#include <cmath>

namespace engine {

static Registration<BoxCollider2D> boxReg("BoxCollider2D", "a rectangle collider",
                                          [](auto& t) { BoxCollider2D::describeFields(t); });

void BoxCollider2D::describeFields(TypeBuilder<BoxCollider2D>& t) {
    describeColliderFields(t);
    t.field("size", &BoxCollider2D::size_, "width and height (local units)");
}

void BoxCollider2D::buildShapes(ShapeSink& sink) const {
    const Vec2 offset = this->offset();
    // A negative size gives the same rectangle as a positive one, and the corners keep their
    // counter-clockwise order.
    const float hx = std::fabs(size_.x) * 0.5f, hy = std::fabs(size_.y) * 0.5f;
    const Vec2 corners[4] = {offset + Vec2{-hx, -hy}, offset + Vec2{hx, -hy}, offset + Vec2{hx, hy},
                             offset + Vec2{-hx, hy}};
    sink.polygon(corners, 4);
}

std::uint64_t BoxCollider2D::shapeDigest() const {
    // Any new field that affects the shape belongs in here too.
    return digestOf(baseDigest(), size_);
}

}  // namespace engine
