// The renderer's spatial index for culling: a uniform grid over the world that keeps the
// gathered renderables by their world boxes (Renderable::cullBox), so a camera looks only at
// those near its view instead of at every one of the map.
//
// A renderable whose box is no larger than a cell sits in the one cell holding its box's
// lower-left corner; a query for a rectangle visits the cells its corners fall in, widened by
// the largest box a cell holds, and so meets every such box that meets the rectangle. Boxes
// larger than a cell, boxes that are not finite and renderables that can show anywhere
// (tilemaps: they cull their own chunks) stay on a short list that every query visits.
// Renderables without anything to show sit nowhere until their box changes. The grid is laid
// over nearly all of the boxes it is built with; a box beyond it sits in the nearest edge cell,
// which keeps the answer right and only makes that cell fuller.
//
// A query answers with candidates, never too few: the caller still tests each one exactly.
// The grid is kept true by telling it what changed: moved objects (refreshObjects), and the
// renderables' own reports of look changes (they call back through BoundsListener; read by
// refreshChanged). Neither allocates once it is built: the lists are threaded through the
// renderables' own entries.
#pragma once

#include <cmath>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/renderable.h"

namespace engine {

class GameObject;

class CullGrid final : public BoundsListener {
  public:
    CullGrid() = default;
    ~CullGrid();
    CullGrid(const CullGrid&) = delete;
    CullGrid& operator=(const CullGrid&) = delete;

    /// Forgets what it tracked and tracks these renderables, each under its place in the list
    /// (its slot); lays the grid over their boxes.
    void rebuild(std::span<Renderable* const> renderables);
    /// Reads again the boxes of the tracked renderables on these objects (moved ones); objects
    /// it does not track are skipped.
    void refreshObjects(std::span<GameObject* const> objects);
    /// Reads again the boxes of the renderables that reported a change since the last call.
    void refreshChanged();

    /// Calls visit(slot) once for every tracked renderable whose box may meet the world
    /// rectangle lo..hi and for every one that can show anywhere, in no particular order.
    template <class Visit>
    void query(Vec2 lo, Vec2 hi, Visit&& visit) const {
        for (int i = heads_.empty() ? -1 : heads_.back(); i >= 0; i = items_[i].next) visit(i);
        if (cells_ == 0) return;
        const int x0 = column(lo.x - 2 * cell_), x1 = column(hi.x);
        const int y0 = row(lo.y - 2 * cell_), y1 = row(hi.y);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (int i = heads_[y * columns_ + x]; i >= 0; i = items_[i].next) visit(i);
    }

    /// Number of renderables tracked (those destroyed since the last rebuild excluded).
    int tracked() const { return tracked_; }
    /// Number of renderables every query visits.
    int everywhereCount() const { return everywhere_; }
    /// The side of a cell, in world units.
    float cellSize() const { return cell_; }
    /// The grid's columns and rows.
    int columns() const { return columns_; }
    int rows() const { return rows_; }

    void boundsChanged(Renderable& renderable) override;
    void forget(Renderable& renderable) override;

  private:
    static constexpr int kNowhere = -1;
    struct Item {
        Renderable* renderable = nullptr;  // null once forgotten
        int list = kNowhere;               // a cell, the everywhere list (cells_) or nowhere
        int prev = -1, next = -1;
        bool changed = false;  // listed in changed_
    };
    void release();
    void layOut(std::span<Renderable* const> renderables);
    void update(int slot);
    int listFor(const CullBox& box) const;
    void link(int slot, int list);
    void unlink(int slot);
    int index(float v, float origin, int count) const {
        const float f = (v - origin) / cell_;
        if (!(f > 0)) return 0;  // also NaN
        if (f >= float(count)) return count - 1;
        return static_cast<int>(f);
    }
    int column(float x) const { return index(x, origin_.x, columns_); }
    int row(float y) const { return index(y, origin_.y, rows_); }

    std::vector<Item> items_;
    std::vector<int> heads_;              // first item of each cell, then of the everywhere list
    std::vector<int> changed_;            // slots that reported a look change
    std::vector<float> sides_, xs_, ys_;  // scratch for laying the grid out
    Vec2 origin_{};
    float cell_ = 1;
    int columns_ = 0, rows_ = 0, cells_ = 0;
    int tracked_ = 0, everywhere_ = 0;
};

}  // namespace engine
