// What a tilemap collider needs of a tilemap: a grid of cells, which of them are solid, and
// where the grid sits in its object's local space. A tilemap component implements it; the
// TilemapCollider2D on the same object reads it and rebuilds when the revision changes. It
// lives in core, below both, so that render and physics stay unaware of each other.
#pragma once

#include <cstdint>

#include "engine/core/math.h"

namespace engine {

class TileSolidSource {
  public:
    virtual ~TileSolidSource() = default;
    /// Number of cells along x.
    virtual int width() const = 0;
    /// Number of cells along y.
    virtual int height() const = 0;
    /// True if cell (x, y) blocks; (0, 0) is the bottom-left cell, y grows upwards.
    virtual bool isSolid(int x, int y) const = 0;
    /// Size of one cell in the object's local units.
    virtual Vec2 solidCellSize() const { return {1, 1}; }
    /// Local position of the bottom-left corner of cell (0, 0).
    virtual Vec2 solidOrigin() const { return {0, 0}; }
    /// A number that changes whenever a cell changes (so colliders know to rebuild).
    virtual std::uint64_t solidRevision() const { return 0; }
};

}  // namespace engine
