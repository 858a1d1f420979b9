// A tilemap: a grid of cells, each empty or showing one tile of a tileset (a texture divided
// into equal cells, the way the Tiled editor numbers them).
//
// Cells. Cell (x, y) counts from the bottom-left: x to the right, y upwards. Its world box
// starts at the object's transform applied to `origin` plus (x, y) × cellSize (times the world
// scale). In data, `tiles` lists width × height tile ids row by row from the TOP row, as Tiled
// writes them; 0 is an empty cell and id g shows tile g − firstGid of the tileset, counted
// row by row from the tileset's top-left. `flips` (optional, same layout) holds Tiled's flip
// bits per cell: 1 mirrors left-right, 2 top-bottom, 4 swaps the axes.
//
// Drawing. The map is drawn from cached chunks of 32 × 32 cells, each a texture built the
// first time it is needed and rebuilt after one of its cells changes. Only chunks that meet
// the camera's view are looked at, so the cost of a frame follows what is on screen, not the
// size of the map. The colour modulates the whole map (alpha rule of types.h) without any
// rebuild. Change cells with setTile/assign; after writing `tiles` directly call markChanged().
// Every change advances changeCount(), which the tilemap collider watches.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/tile_solid_source.h"
#include "engine/render/renderable.h"
#include "engine/render/texture.h"

namespace engine {

// A tilemap is also the solid-cell source of a TilemapCollider2D on its object.
class Tilemap : public Renderable, public TileSolidSource {
  public:
    static constexpr int kChunkCells = 32;       // chunk side, in cells
    static constexpr int kMaxCachedChunks = 64;  // older chunks are dropped past this

    int gridWidth = 0, gridHeight = 0;  // "width", "height" in data
    std::vector<int> tiles;             // tile ids, top row first; 0 = empty
    std::vector<int> flips;             // per cell flip bits, or empty
    std::shared_ptr<Texture> tileset;
    int tileWidth = 16, tileHeight = 16;  // tileset cell size, pixels
    int columns = 0;                      // tiles per tileset row; 0: as many as fit
    int margin = 0, spacing = 0;          // tileset border and gap, pixels
    int firstGid = 1;                     // id of the tileset's first tile
    Vec2 cellSize{1, 1};                  // world units
    Vec2 origin{0, 0};                    // local position of cell (0, 0)'s lower-left corner
    Color color{1, 1, 1, 1};
    int sortingOrder = 0;

    /// Number of columns.
    int width() const override { return gridWidth; }
    /// Number of rows.
    int height() const override { return gridHeight; }
    /// Every cell holding a tile is solid for a collider.
    bool isSolid(int x, int y) const override { return hasTile(x, y); }
    Vec2 solidCellSize() const override { return cellSize; }
    Vec2 solidOrigin() const override { return origin; }
    std::uint64_t solidRevision() const override { return changeCount_; }
    /// True if the cell lies in the map and holds a tile.
    bool hasTile(int x, int y) const { return tileAt(x, y) != 0; }
    /// The tile id of a cell (0 for empty or outside the map).
    int tileAt(int x, int y) const;
    /// The flip bits of a cell.
    int flipsAt(int x, int y) const;
    /// Sets a cell's tile id (0 empties it); false outside the map.
    bool setTile(int x, int y, int id, int flipBits = 0);
    /// Replaces the whole grid (ids top row first, as in data).
    void assign(int width, int height, std::vector<int> ids, std::vector<int> flipBits = {});
    /// Tells the map its fields were changed directly (tiles, tileset, sizes).
    void markChanged();
    /// Counts changes of the cells.
    std::uint64_t changeCount() const { return changeCount_; }

    /// World position of a cell's lower-left corner.
    Vec2 cellToWorld(int x, int y) const;
    /// The cell holding a world point (may lie outside the map).
    void worldToCell(Vec2 world, int& x, int& y) const;
    /// A cell's world size (cellSize times the world scale).
    Vec2 worldCellSize() const;

    /// Chunks currently cached as textures.
    int cachedChunks() const;

    int drawOrder() const override { return sortingOrder; }
    bool visibleIn(const CameraView& view) const override;
    void draw(Renderer& renderer, const CameraView& view) override;
    /// Anywhere: a map is large and culls its own chunks, and its box changes with its cells.
    CullBox cullBox() const override { return {CullBox::Kind::Everywhere, {}, {}}; }
    void onCreated() override;

  private:
    struct Chunk {
        std::shared_ptr<Texture> texture;  // null until built, or when the chunk is empty
        bool dirty = true;
        std::int64_t lastUsed = -1;
    };
    void normalise();
    void ensureChunks();
    void buildChunk(int cx, int cy, Chunk& chunk);
    void evictChunks(std::int64_t frame);
    std::size_t cellIndex(int x, int y) const {
        return std::size_t(gridHeight - 1 - y) * gridWidth + x;
    }

    std::uint64_t changeCount_ = 0;
    std::vector<Chunk> chunks_;
    int chunksX_ = 0, chunksY_ = 0;
    // What the cached chunks were built from; a difference drops them all.
    const Texture* builtTileset_ = nullptr;
    std::uint64_t builtTilesetVersion_ = 0;
    int builtParams_[6] = {};
    int cached_ = 0;
    bool warnedBadId_ = false;
};

}  // namespace engine
