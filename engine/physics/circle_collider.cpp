/*
 * Registers the circle collider type and hands its shape to the sink as one circle, while the
 * digest mixes the radius into the base fields' digest.
 */
#include "engine/physics/circle_collider.h"

#include <algorithm>
#include <cmath>

namespace engine {

static Registration<CircleCollider2D> circleReg("CircleCollider2D", "a circle collider",
                                                [](auto& t) {
                                                    CircleCollider2D::describeFields(t);
                                                });

void CircleCollider2D::describeFields(TypeBuilder<CircleCollider2D>& t) {
    describeColliderFields(t);
    t.field("radius", &CircleCollider2D::radius_, "radius (local units)");
}

void CircleCollider2D::buildShapes(ShapeSink& sink) const {
    const Vec2 k = sink.axisScale();
    // The sink expects world units, so the scale is applied here: radius -0.5 under scale (2, 3)
    // gives 0.5 * 3 = 1.5.
    sink.circle(offset(), std::fabs(radius_) * std::max(k.x, k.y));
}

std::uint64_t CircleCollider2D::shapeDigest() const {
    return digestOf(baseDigest(), radius_);
}

}  // namespace engine
