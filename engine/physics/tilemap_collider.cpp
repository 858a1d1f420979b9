/*
 * Builds a tilemap's collision shapes in one of two ways: filled rectangles for a trigger, traced
 * edge loops otherwise. Both work in whole cell units and are scaled and shifted only on the way
 * to the sink. That lets the loops be cached by source, revision and grid size alone, while
 * shapeDigest also covers cell size and origin.
 */
#include "engine/physics/tilemap_collider.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/tile_solid_source.h"
#include "engine/physics/tile_outline.h"

namespace engine {

static Registration<TilemapCollider2D> tilemapReg(
    "TilemapCollider2D", "the collider of the tilemap on the same object: its solid cells",
    [](auto& t) { describeColliderFields(t); });

const TileSolidSource* TilemapCollider2D::source() const {
    return gameObject().getComponent<TileSolidSource>();
}

void TilemapCollider2D::buildShapes(ShapeSink& sink) const {
    const TileSolidSource* src = source();
    if (!src) {
        log::error("TilemapCollider2D on \"" + gameObject().path() +
                   "\" needs a tilemap on the same object");
        return;
    }
    const int w = src->width(), h = src->height();
    if (w <= 0 || h <= 0) return;
    const Vec2 cell = src->solidCellSize();
    const Vec2 origin = src->solidOrigin() + offset();
    // Maps cell corners to local units: with origin.x 2 and cell.x 0.5, corner 3 lands at 3.5.
    auto local = [&](float x, float y) {
        return Vec2{origin.x + x * cell.x, origin.y + y * cell.y};
    };

    if (isTrigger()) {
        // Rectangles: a run of solid cells along a row, grown upwards while the rows above
        // are solid along the whole run.
        std::vector<char> used(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        auto at = [&](int x, int y) -> char& { return used[static_cast<std::size_t>(y) * w + x]; };
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // With cells 0 and 1 solid in row 0 and cells 0 to 2 in row 1, the first rectangle
                // spans (0,0) to (2,2) and the second (2,1) to (3,2). The used marks keep a cell
                // from being covered twice.
                if (at(x, y) || !src->isSolid(x, y)) continue;
                // x1 and y1 are exclusive, so they serve directly as the far corners of the box.
                int x1 = x;
                while (x1 < w && !at(x1, y) && src->isSolid(x1, y)) ++x1;
                int y1 = y + 1;
                for (; y1 < h; ++y1) {
                    bool same = true;
                    for (int k = x; k < x1 && same; ++k) same = src->isSolid(k, y1) && !at(k, y1);
                    if (!same) break;
                }
                for (int yy = y; yy < y1; ++yy)
                    for (int k = x; k < x1; ++k) at(k, yy) = 1;
                const Vec2 box[4] = {local(x, y), local(x1, y), local(x1, y1), local(x, y1)};
                sink.polygon(box, 4);
                // The loop's own ++x then continues at x1, the first cell after the run.
                x = x1 - 1;
            }
        }
        return;
    }

    // Cell size, origin and offset stay out of this key because the loops are in cell units;
    // changing them reuses the trace.
    std::uint64_t cells = digestOf(digestOf(digestOf(1, src), src->solidRevision()), w);
    cells = digestOf(cells, h);
    if (cells != outlinesOf_) {
        outlines_ = buildTileOutlines(w, h, [src](int x, int y) { return src->isSolid(x, y); });
        outlinesOf_ = cells;
    }
    // A cell size negative along one axis mirrors the grid, which reverses each loop.
    const bool flipped = cell.x * cell.y < 0;
    std::vector<Vec2> pts;
    for (const auto& loop : outlines_) {
        pts.clear();
        for (Vec2 p : loop) pts.push_back(local(p.x, p.y));
        // Restores the solid side to the left of each edge. Two negative sizes multiply to a
        // positive: a half turn, which needs no reversal.
        if (flipped) std::reverse(pts.begin(), pts.end());
        sink.loop(pts.data(), static_cast<int>(pts.size()));
    }
}

std::uint64_t TilemapCollider2D::shapeDigest() const {
    std::uint64_t d = baseDigest();
    const TileSolidSource* src = source();
    // Hashed even when null, so gaining or losing the tilemap changes the digest.
    d = digestOf(d, src);
    if (!src) return d;
    d = digestOf(d, src->solidRevision());
    d = digestOf(d, src->width());
    d = digestOf(d, src->height());
    d = digestOf(d, src->solidCellSize());
    return digestOf(d, src->solidOrigin());
}

}  // namespace engine
