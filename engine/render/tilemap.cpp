/*
 * Draws a grid of tiles by painting square blocks of cells, the chunks, into textures of their own
 * and then drawing the chunks a view touches. Edits through setTile(), assign() or markChanged()
 * only flag chunks as dirty; draw() lays the chunks out, repaints the dirty ones in view, stamps
 * them with the frame number and finally evicts the longest unused. A change of tileset, of its
 * pixels or of its cell layout drops the whole cache. cached_ must equal the number of chunks that
 * hold a texture, so code that sets or resets one adjusts it too.
 */
#include "engine/render/tilemap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/renderer.h"

namespace engine {

namespace detail {
void linkTilemap() {}  // see renderer.cpp
}  // namespace detail

// The fields are bound straight to the members without checks; normalise() puts mismatched list
// lengths and bad tile sizes right afterwards.
static Registration<Tilemap> tilemapReg(
    "Tilemap", "A grid of tiles from a tileset, drawn from cached chunks", [](auto& t) {
        t.field("width", &Tilemap::gridWidth, "number of columns");
        t.field("height", &Tilemap::gridHeight, "number of rows");
        t.field("tiles", &Tilemap::tiles,
                "width x height tile ids, row by row from the top row; 0 is an empty cell");
        t.field("flips", &Tilemap::flips,
                "optional flip bits per cell (1 left-right, 2 top-bottom, 4 swap axes)");
        t.field("tileset", &Tilemap::tileset, "content path of the tileset image");
        t.field("tileWidth", &Tilemap::tileWidth, "width of a tileset cell, pixels");
        t.field("tileHeight", &Tilemap::tileHeight, "height of a tileset cell, pixels");
        t.field("columns", &Tilemap::columns,
                "tiles per tileset row; 0 counts them from the image");
        t.field("margin", &Tilemap::margin, "pixels around the tileset's tiles");
        t.field("spacing", &Tilemap::spacing, "pixels between the tileset's tiles");
        t.field("firstGid", &Tilemap::firstGid, "id of the tileset's first tile");
        t.field("cellSize", &Tilemap::cellSize, "size of a cell, world units");
        t.field("origin", &Tilemap::origin,
                "local position of the lower-left corner of cell (0, 0)");
        t.field("color", &Tilemap::color,
                "colour and alpha of the whole map; alpha at or below 0 hides it");
        t.field("sortingOrder", &Tilemap::sortingOrder, "higher orders draw on top");
    });

void Tilemap::onCreated() {
    normalise();
}

// Makes the lists fit the grid, logging what it had to change. A 3 x 2 grid with 5 ids gets a
// sixth, empty cell; surplus ids are cut from the end, which is the bottom row's side.
void Tilemap::normalise() {
    gridWidth = std::max(0, gridWidth);
    gridHeight = std::max(0, gridHeight);
    const std::size_t n = std::size_t(gridWidth) * gridHeight;
    auto where = [&] { return "Tilemap on \"" + gameObject().path() + "\": "; };
    if (tiles.size() != n) {
        log::error(where() + "\"tiles\" has " + std::to_string(tiles.size()) +
                   " entries, expected " + std::to_string(gridWidth) + " x " +
                   std::to_string(gridHeight) + " = " + std::to_string(n));
        tiles.resize(n, 0);
    }
    // An empty flips list is valid and means no cell is flipped, so it is left empty.
    if (!flips.empty() && flips.size() != n) {
        log::error(where() + "\"flips\" has " + std::to_string(flips.size()) +
                   " entries, expected " + std::to_string(n));
        flips.resize(n, 0);
    }
    if (tileWidth <= 0 || tileHeight <= 0) {
        log::error(where() + "tile size " + std::to_string(tileWidth) + " x " +
                   std::to_string(tileHeight) + " must be above 0; using 16 x 16");
        // Only the bad side is replaced: 0 x 8 becomes 16 x 8. buildChunk() divides by the tile
        // width plus spacing and sizes its textures by both sides.
        tileWidth = tileWidth > 0 ? tileWidth : 16;
        tileHeight = tileHeight > 0 ? tileHeight : 16;
    }
}

int Tilemap::tileAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= gridWidth || y >= gridHeight) return 0;
    const std::size_t i = cellIndex(x, y);
    // The lists can be changed directly and may be shorter than the grid until normalise() runs,
    // so the index is checked as well as the cell.
    return i < tiles.size() ? tiles[i] : 0;
}

int Tilemap::flipsAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= gridWidth || y >= gridHeight) return 0;
    const std::size_t i = cellIndex(x, y);
    return i < flips.size() ? flips[i] : 0;
}

// False means the cell is outside the grid or the list; writing the value already there returns
// true but dirties nothing.
bool Tilemap::setTile(int x, int y, int id, int flipBits) {
    if (x < 0 || y < 0 || x >= gridWidth || y >= gridHeight) return false;
    const std::size_t i = cellIndex(x, y);
    if (i >= tiles.size()) return false;
    // The flips list is created at the first flipped tile, so a map without flips never pays for
    // one.
    if (flipBits != 0 && flips.size() != tiles.size()) flips.resize(tiles.size(), 0);
    if (tiles[i] == id && flipsAt(x, y) == flipBits) return true;
    tiles[i] = id;
    if (!flips.empty()) flips[i] = flipBits;
    ++changeCount_;
    const int cx = x / kChunkCells, cy = y / kChunkCells;
    // A cell beyond the current chunk layout has no chunk to flag; ensureChunks() makes a new
    // layout when the chunk counts differ.
    if (cx < chunksX_ && cy < chunksY_) chunks_[std::size_t(cy) * chunksX_ + cx].dirty = true;
    return true;
}

void Tilemap::assign(int width, int height, std::vector<int> ids, std::vector<int> flipBits) {
    gridWidth = width;
    gridHeight = height;
    tiles = std::move(ids);
    flips = std::move(flipBits);
    markChanged();
}

// Needed after writing the public fields directly: it refits the lists first, then has each chunk
// repainted when it is next in view.
void Tilemap::markChanged() {
    normalise();
    ++changeCount_;
    for (auto& c : chunks_) c.dirty = true;
}

Vec2 Tilemap::cellToWorld(int x, int y) const {
    return transform()
        .transformPoint({origin.x + x * cellSize.x, origin.y + y * cellSize.y, 0})
        .xy();
}

void Tilemap::worldToCell(Vec2 world, int& x, int& y) const {
    const Vec3 local = transform().inverseTransformPoint({world.x, world.y, 0});
    // floor, not a plain cast, keeps cells left of the origin apart: -0.5 cells gives -1, where a
    // cast would give 0. The result may lie outside the grid, where tileAt() answers 0.
    x = static_cast<int>(std::floor((local.x - origin.x) / cellSize.x));
    y = static_cast<int>(std::floor((local.y - origin.y) / cellSize.y));
}

Vec2 Tilemap::worldCellSize() const {
    const Vec2 s = transform().lossyScale();
    return {std::fabs(cellSize.x * s.x), std::fabs(cellSize.y * s.y)};
}

int Tilemap::cachedChunks() const {
    return cached_;
}

void Tilemap::ensureChunks() {
    // Rounds up so a partly filled last chunk counts: with 16 cells to a chunk, 33 columns need 3.
    // Widths 20 and 30 both need 2, so such a resize keeps the chunks and relies on markChanged()
    // to dirty them.
    const int cx = (gridWidth + kChunkCells - 1) / kChunkCells;
    const int cy = (gridHeight + kChunkCells - 1) / kChunkCells;
    const int params[6] = {tileWidth, tileHeight, columns, margin, spacing, firstGid};
    const bool sameSource = builtTileset_ == tileset.get() &&
                            (!tileset || builtTilesetVersion_ == tileset->version()) &&
                            std::equal(params, params + 6, builtParams_);
    if (cx != chunksX_ || cy != chunksY_ || !sameSource) {
        // Replacing the chunks releases their textures, which is why cached_ restarts at 0 in the
        // same step.
        chunks_.assign(std::size_t(cx) * cy, Chunk{});
        chunksX_ = cx;
        chunksY_ = cy;
        cached_ = 0;
        builtTileset_ = tileset.get();
        builtTilesetVersion_ = tileset ? tileset->version() : 0;
        std::copy(params, params + 6, builtParams_);
    }
}

// Repaints one chunk from the tileset, which must not be null; draw() checks that first.
void Tilemap::buildChunk(int cx, int cy, Chunk& chunk) {
    // Cleared before the empty test too, so a chunk without tiles is not scanned again each frame.
    chunk.dirty = false;
    const int x0 = cx * kChunkCells, x1 = std::min(gridWidth, x0 + kChunkCells);
    const int y0 = cy * kChunkCells, y1 = std::min(gridHeight, y0 + kChunkCells);
    bool any = false;
    for (int y = y0; y < y1 && !any; ++y)
        for (int x = x0; x < x1 && !any; ++x) any = tileAt(x, y) != 0;
    if (!any) {
        if (chunk.texture) --cached_;
        chunk.texture.reset();
        return;
    }
    const int tw = tileWidth, th = tileHeight;
    const int texW = (x1 - x0) * tw, texH = (y1 - y0) * th;
    // The texture is reused while its size fits. Chunks at the right and top edges may be smaller:
    // 4 remaining columns of 16-pixel tiles make it 64 pixels wide.
    if (!chunk.texture || chunk.texture->width() != texW || chunk.texture->height() != texH) {
        if (!chunk.texture) ++cached_;
        chunk.texture = std::make_shared<Texture>(texW, texH);
    }
    std::vector<Argb>& out = chunk.texture->mutablePixels();
    // Empty and unknown cells are skipped below, so old pixels would show through without this.
    std::fill(out.begin(), out.end(), 0u);

    const Texture& set = *tileset;
    // n tiles span n * tw + (n - 1) * spacing, so adding one spacing makes the division exact:
    // width 72, margin 1, spacing 2 and 16-pixel tiles give (72 - 2 + 2) / 18 = 4. At least 1
    // keeps the modulo below from dividing by zero.
    const int cols =
        columns > 0 ? columns : std::max(1, (set.width() - 2 * margin + spacing) / (tw + spacing));
    const std::vector<Argb>& src = set.pixels();
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const int id = tileAt(x, y);
            if (id == 0) continue;
            // With firstGid 1 and 4 columns, id 6 has index 5: column 1, row 1.
            const int index = id - firstGid;
            const int sx = margin + (index % cols) * (tw + spacing);
            const int sy = margin + (index / cols) * (th + spacing);
            // Tested before any source pixel is read, since an index below 0 or past the image
            // would address memory outside it. Only the map's first bad id is logged.
            if (index < 0 || sx + tw > set.width() || sy + th > set.height()) {
                if (!warnedBadId_) {
                    warnedBadId_ = true;
                    log::warning("Tilemap on \"" + gameObject().path() + "\": tile id " +
                                 std::to_string(id) + " at cell (" + std::to_string(x) + ", " +
                                 std::to_string(y) + ") is not in the tileset; drawn empty");
                }
                continue;
            }
            const int f = flipsAt(x, y);
            // Swapping axes needs a square tile; in any other the swapped coordinates could leave
            // the tile, so the bit is ignored.
            const bool fh = f & 1, fv = f & 2, fd = (f & 4) && tw == th;
            // Cell rows count upwards but texture rows downwards: with y1 = 16 and 16-pixel tiles,
            // row 15 lands at 0 and row 0 at 240.
            const int dx = (x - x0) * tw, dy = (y1 - 1 - y) * th;
            for (int v = 0; v < th; ++v) {
                Argb* row = &out[std::size_t(dy + v) * texW + dx];
                if (!fh && !fv && !fd) {
                    std::copy_n(&src[std::size_t(sy + v) * set.width() + sx], tw, row);
                    continue;
                }
                // With 16-pixel tiles, left-right flip and swap, target (0, 3) first becomes (15,
                // 3) and then reads source pixel (3, 15).
                for (int u = 0; u < tw; ++u) {
                    // Tiled swaps the axes first, then mirrors: undo in reverse order.
                    int px = fh ? tw - 1 - u : u, py = fv ? th - 1 - v : v;
                    if (fd) std::swap(px, py);
                    row[u] = src[std::size_t(sy + py) * set.width() + sx + px];
                }
            }
        }
    }
    // The pixels were written through mutablePixels(), which does not raise the version itself.
    chunk.texture->markChanged();
}

void Tilemap::evictChunks(std::int64_t frame) {
    while (cached_ > kMaxCachedChunks) {
        Chunk* oldest = nullptr;
        for (auto& c : chunks_)
            if (c.texture && c.lastUsed != frame && (!oldest || c.lastUsed < oldest->lastUsed))
                oldest = &c;
        if (!oldest) return;  // everything cached is on screen
        oldest->texture.reset();
        // Without this, draw() would find a clean chunk with no texture and skip it as empty.
        oldest->dirty = true;
        --cached_;
    }
}

bool Tilemap::visibleIn(const CameraView& view) const {
    if (!tileset || gridWidth == 0 || gridHeight == 0 || !modulationOf(color).visible) return false;
    const Vec2 o = cellToWorld(0, 0), cs = worldCellSize();
    return view.overlaps(o, {o.x + gridWidth * cs.x, o.y + gridHeight * cs.y});
}

void Tilemap::draw(Renderer& renderer, const CameraView& view) {
    if (!tileset || !modulationOf(color).visible) return;
    // Must come before chunks_ is indexed, as the grid or tileset may have changed since the last
    // draw.
    ensureChunks();
    const Vec2 o = cellToWorld(0, 0), cs = worldCellSize();
    // The cell range below divides by these sizes.
    if (cs.x <= 0 || cs.y <= 0) return;
    const Vec2 lo = view.worldMin(), hi = view.worldMax();
    // Half-open cell range: with the map at 0 and cells of 1, a view from 2.5 to 7.2 gives 2 to 8.
    // A map out of view clamps both ends to the same value and returns.
    const int ix0 = std::clamp(static_cast<int>(std::floor((lo.x - o.x) / cs.x)), 0, gridWidth);
    const int ix1 = std::clamp(static_cast<int>(std::ceil((hi.x - o.x) / cs.x)), 0, gridWidth);
    const int iy0 = std::clamp(static_cast<int>(std::floor((lo.y - o.y) / cs.y)), 0, gridHeight);
    const int iy1 = std::clamp(static_cast<int>(std::ceil((hi.y - o.y) / cs.y)), 0, gridHeight);
    if (ix1 <= ix0 || iy1 <= iy0) return;
    const std::int64_t frame = renderer.framesDrawn();
    RenderStats& stats = renderer.frameStats();
    DrawOptions options;
    options.tint = color;
    // The end is exclusive, hence the - 1: with 16 cells to a chunk, iy1 = 16 stops at chunk 0
    // instead of touching chunk 1.
    for (int cy = iy0 / kChunkCells; cy <= (iy1 - 1) / kChunkCells; ++cy) {
        for (int cx = ix0 / kChunkCells; cx <= (ix1 - 1) / kChunkCells; ++cx) {
            Chunk& chunk = chunks_[std::size_t(cy) * chunksX_ + cx];
            if (chunk.dirty) {
                buildChunk(cx, cy, chunk);
                ++stats.chunksBuilt;
            }
            chunk.lastUsed = frame;
            // A chunk whose cells are all empty has no texture and costs no draw call.
            if (!chunk.texture) continue;
            // Shared edges come from the same expressions, so neighbours meet without seams.
            const float left = o.x + cx * kChunkCells * cs.x;
            const float right = o.x + std::min(gridWidth, (cx + 1) * kChunkCells) * cs.x;
            const float bottom = o.y + cy * kChunkCells * cs.y;
            const float top = o.y + std::min(gridHeight, (cy + 1) * kChunkCells) * cs.y;
            // Whole pixels first, so the width adds back up to exactly the neighbour's edge.
            const Vec2 a = view.worldToScreen({left, top}), b = view.worldToScreen({right, bottom});
            // Edges at 10.4 and 20.6 round to 10 and 21, so the width is 11 and the neighbour
            // starts at 21; rounding the width 10.2 itself would leave a one-pixel gap.
            const float ax = std::round(a.x), ay = std::round(a.y);
            const float bx = std::round(b.x), by = std::round(b.y);
            renderer.drawTexture(*chunk.texture, ScreenRect{ax, ay, bx - ax, by - ay}, options);
            ++stats.chunksDrawn;
        }
    }
    // Comes last, when the chunks in view carry this frame's stamp and cannot be chosen.
    evictChunks(frame);
}

}  // namespace engine
