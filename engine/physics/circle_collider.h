// A circle collider around the object's origin plus the offset. Under an uneven scale the
// circle takes the larger of the two axis scales.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class CircleCollider2D : public Collider2D {
  public:
    /// Radius in the object's local units.
    float radius() const { return radius_; }
    /// Sets the radius.
    void setRadius(float r) { change(radius_, r); }
    /// Registers the fields with the type registry.
    static void describeFields(TypeBuilder<CircleCollider2D>& t);

  protected:
    void buildShapes(ShapeSink& sink) const override;
    std::uint64_t shapeDigest() const override;

  private:
    float radius_ = 0.5f;
};

}  // namespace engine
