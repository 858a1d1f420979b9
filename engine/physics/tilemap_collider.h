// The collider of a tilemap: reads the solid cells of the TileSolidSource (the tilemap) on its
// own object. A solid one is made of closed edge loops around each solid region (straight runs
// merged, so bodies slide along floors and walls without snagging on tile seams; the edges
// push outwards only). A trigger one is made of merged rectangles, so it senses bodies inside
// it too. It rebuilds when the source's revision changes; the traced outlines are kept, so a
// rebuild for a move, a flip or a re-enable does not trace the cells again.
#pragma once

#include <vector>

#include "engine/physics/collider.h"

namespace engine {

class TileSolidSource;

class TilemapCollider2D : public Collider2D {
  public:
    /// The tilemap on the same object, or null.
    const TileSolidSource* source() const;

  protected:
    void buildShapes(ShapeSink& sink) const override;
    std::uint64_t shapeDigest() const override;
    bool shapeFollowsOtherData() const override { return true; }

  private:
    // The loops of the solid cells in cell units, and the cells they were traced from.
    mutable std::vector<std::vector<Vec2>> outlines_;
    mutable std::uint64_t outlinesOf_ = 0;
};

}  // namespace engine
