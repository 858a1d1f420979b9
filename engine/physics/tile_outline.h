// Outlines of the solid cells of a tile grid, for tilemap colliders: one closed loop per
// boundary of every 4-connected solid region (outer boundaries and holes), with straight runs
// merged into single edges so that a body sliding along a floor meets no seams.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// Traces the solid cells of a width×height grid (cell (0,0) at the bottom left, cells 1×1,
/// y up) into closed loops of corner points; the last point joins the first, which is not
/// repeated. The free side lies to the right of each point→next step and the solid side to the
/// left, so outer boundaries run counter-clockwise and holes clockwise — the side a Box2D
/// chain loop collides on. Cells that touch only at a corner belong to separate loops, and no
/// loop visits a point twice, so every loop is a simple polygon. `solid` is asked once per cell.
std::vector<std::vector<Vec2>> buildTileOutlines(int width, int height,
                                                 const std::function<bool(int x, int y)>& solid);

}  // namespace engine
