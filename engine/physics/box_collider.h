// A rectangle collider centred on the object's origin plus the offset.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class BoxCollider2D : public Collider2D {
  public:
    /// Width and height in the object's local units.
    Vec2 size{1, 1};

  protected:
    void buildShapes(ShapeSink& sink) const override;
    std::uint64_t shapeDigest() const override;
};

}  // namespace engine
