// A filled polygon collider of one or more paths (each a simple polygon, either winding, the
// last point joining the first; paths are separate filled areas, not holes). Concave paths are
// split into convex pieces. The camera confiner reads the paths in world space.
#pragma once

#include <vector>

#include "engine/physics/collider.h"

namespace engine {

class PolygonCollider2D : public Collider2D {
  public:
    /// The first path, in the object's local units.
    const std::vector<Vec2>& points() const { return points_; }
    /// Sets the first path.
    void setPoints(std::vector<Vec2> p) { change(points_, p); }
    /// Further paths.
    const std::vector<std::vector<Vec2>>& paths() const { return paths_; }
    /// Sets the further paths.
    void setPaths(std::vector<std::vector<Vec2>> p) { change(paths_, p); }
    /// Registers the fields with the type registry.
    static void describeFields(TypeBuilder<PolygonCollider2D>& t);

    /// Number of paths (points, if not empty, then each entry of paths).
    int pathCount() const;
    /// Path i in world space (offset and the object's transform applied); empty if out of range.
    std::vector<Vec2> path(int i) const;

  protected:
    void buildShapes(ShapeSink& sink) const override;
    std::uint64_t shapeDigest() const override;

  private:
    const std::vector<Vec2>* localPath(int i) const;
    std::vector<Vec2> points_;
    std::vector<std::vector<Vec2>> paths_;

    // The convex pieces of every path, kept for the shape digest they were split for.
    mutable std::vector<std::vector<Vec2>> pieces_;
    mutable std::uint64_t piecesDigest_ = 0;
    mutable bool piecesBuilt_ = false;
};

}  // namespace engine
