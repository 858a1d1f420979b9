// A rectangle collider centred on the object's origin plus the offset.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class BoxCollider2D : public Collider2D {
  public:
    /// Width and height in the object's local units.
    Vec2 size() const { return size_; }
    /// Sets the width and height.
    void setSize(Vec2 s) { change(size_, s); }
    /// Registers the fields with the type registry.
    static void describeFields(TypeBuilder<BoxCollider2D>& t);

  protected:
    void buildShapes(ShapeSink& sink) const override;
    std::uint64_t shapeDigest() const override;

  private:
    Vec2 size_{1, 1};
};

}  // namespace engine
