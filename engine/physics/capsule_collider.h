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
    Vec2 size() const { return size_; }
    /// Sets the overall width and height.
    void setSize(Vec2 s) { change(size_, s); }
    /// Where the round ends are.
    CapsuleDirection direction() const { return direction_; }
    /// Puts the round ends at the top and bottom or at the sides.
    void setDirection(CapsuleDirection d) { change(direction_, d); }
    /// Registers the fields with the type registry.
    static void describeFields(TypeBuilder<CapsuleCollider2D>& t);

  protected:
    void buildShapes(ShapeSink& sink) const override;
    std::uint64_t shapeDigest() const override;

  private:
    Vec2 size_{0.5f, 1.0f};
    CapsuleDirection direction_ = CapsuleDirection::Vertical;
};

}  // namespace engine
