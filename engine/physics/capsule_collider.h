// A capsule collider: a rectangle with round ends, `size` wide and high, its round ends at the
// top and bottom (vertical) or left and right (horizontal). Built from a box and two circles,
// which together cover exactly the capsule. When the length does not exceed the thickness the
// capsule is a single circle as wide as the thickness.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

enum class CapsuleDirection { Vertical, Horizontal };

class CapsuleCollider2D : public Collider2D {
  public:
    /// Overall width and height in the object's local units.
    Vec2 size{0.5f, 1.0f};
    CapsuleDirection direction = CapsuleDirection::Vertical;

  protected:
    void buildShapes(ShapeSink& sink) const override;
    std::uint64_t shapeDigest() const override;
};

}  // namespace engine
