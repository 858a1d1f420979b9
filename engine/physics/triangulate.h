// Splits a simple polygon (no self-crossings, either winding) into convex pieces that a
// physics shape can hold: the polygon itself when it is convex and small enough, otherwise
// triangles by ear clipping.
#pragma once

#include <vector>

#include "engine/core/math.h"

namespace engine {

/// Fills `pieces` with convex polygons (counter-clockwise, at most maxVertices points each)
/// covering the path. Repeated and collinear points are dropped first. False when the path
/// encloses no area or crosses itself.
bool convexPieces(const std::vector<Vec2>& path, int maxVertices,
                  std::vector<std::vector<Vec2>>& pieces);

}  // namespace engine
