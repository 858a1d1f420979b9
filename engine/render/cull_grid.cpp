#include "engine/render/cull_grid.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/object.h"

namespace engine {

namespace {
// Cells at most: a few per renderable (a sparse map needs no more), and a bounded table.
constexpr std::int64_t kMaxCells = 1 << 16;
constexpr std::int64_t kCellsPerRenderable = 4;
// A cell holds boxes up to this many times the side that nine in ten boxes stay within, so a
// sprite whose next frame is a little larger keeps to the grid.
constexpr float kCellOverTypicalSide = 2;
constexpr float kTypicalShare = 0.9f;
// The share of boxes on each side that may lie beyond the grid, in its edge cells.
constexpr float kOutlierShare = 0.01f;

bool finiteBox(const CullBox& b) {
    return std::isfinite(b.lo.x) && std::isfinite(b.lo.y) && std::isfinite(b.hi.x) &&
           std::isfinite(b.hi.y) && b.hi.x >= b.lo.x && b.hi.y >= b.lo.y;
}
}  // namespace

CullGrid::~CullGrid() {
    release();
}

void CullGrid::release() {
    for (Item& it : items_)
        if (it.renderable && it.renderable->boundsListener() == this)
            it.renderable->watchBounds(nullptr, -1);
    items_.clear();
    changed_.clear();
    tracked_ = everywhere_ = 0;
}

void CullGrid::rebuild(std::span<Renderable* const> renderables) {
    release();
    layOut(renderables);
    items_.resize(renderables.size());
    heads_.assign(std::size_t(cells_) + 1, -1);
    changed_.reserve(renderables.size());
    for (std::size_t i = 0; i < renderables.size(); ++i) {
        items_[i].renderable = renderables[i];
        renderables[i]->watchBounds(this, int(i));
        ++tracked_;
        update(int(i));
    }
}

void CullGrid::layOut(std::span<Renderable* const> renderables) {
    sides_.clear();
    xs_.clear();
    ys_.clear();
    for (Renderable* r : renderables) {
        const CullBox b = r->cullBox();
        if (b.kind != CullBox::Kind::Box || !finiteBox(b)) continue;
        xs_.push_back(b.lo.x);
        ys_.push_back(b.lo.y);
        sides_.push_back(std::max(b.hi.x - b.lo.x, b.hi.y - b.lo.y));
    }
    if (sides_.empty()) {
        columns_ = rows_ = cells_ = 0;
        cell_ = 1;
        return;
    }
    // The grid spans where nearly all boxes are: one parked far away must not stretch it.
    const auto at = [](std::vector<float>& v, float share) {
        const auto it = v.begin() + std::ptrdiff_t(float(v.size() - 1) * share);
        std::nth_element(v.begin(), it, v.end());
        return *it;
    };
    const Vec2 lo{at(xs_, kOutlierShare), at(ys_, kOutlierShare)};
    const Vec2 hi{at(xs_, 1 - kOutlierShare), at(ys_, 1 - kOutlierShare)};
    // Boxes of no size (never drawn) still need a cell of some size.
    double cell = std::max(double(at(sides_, kTypicalShare)) * kCellOverTypicalSide,
                           std::max(double(hi.x) - lo.x, double(hi.y) - lo.y) * 1e-6 + 1e-6);
    const std::int64_t most =
        std::min(kMaxCells, std::max<std::int64_t>(16, kCellsPerRenderable * sides_.size()));
    std::int64_t columns = 0, rows = 0;
    for (;; cell *= 2) {
        columns = std::int64_t((double(hi.x) - lo.x) / cell) + 1;
        rows = std::int64_t((double(hi.y) - lo.y) / cell) + 1;
        if (columns * rows <= most) break;
    }
    origin_ = lo;
    cell_ = float(cell);
    columns_ = int(columns);
    rows_ = int(rows);
    cells_ = columns_ * rows_;
}

int CullGrid::listFor(const CullBox& box) const {
    switch (box.kind) {
        case CullBox::Kind::Nothing:
            return kNowhere;
        case CullBox::Kind::Everywhere:
            return cells_;
        case CullBox::Kind::Box:
            break;
    }
    if (cells_ == 0 || !finiteBox(box) || box.hi.x - box.lo.x > cell_ ||
        box.hi.y - box.lo.y > cell_)
        return cells_;
    return row(box.lo.y) * columns_ + column(box.lo.x);
}

void CullGrid::update(int slot) {
    Item& it = items_[std::size_t(slot)];
    if (!it.renderable) return;
    const int list = listFor(it.renderable->cullBox());
    if (list == it.list) return;
    unlink(slot);
    link(slot, list);
}

void CullGrid::link(int slot, int list) {
    Item& it = items_[std::size_t(slot)];
    it.list = list;
    if (list == kNowhere) return;
    it.prev = -1;
    it.next = heads_[std::size_t(list)];
    if (it.next >= 0) items_[std::size_t(it.next)].prev = slot;
    heads_[std::size_t(list)] = slot;
    if (list == cells_) ++everywhere_;
}

void CullGrid::unlink(int slot) {
    Item& it = items_[std::size_t(slot)];
    if (it.list == kNowhere) return;
    if (it.prev >= 0)
        items_[std::size_t(it.prev)].next = it.next;
    else
        heads_[std::size_t(it.list)] = it.next;
    if (it.next >= 0) items_[std::size_t(it.next)].prev = it.prev;
    if (it.list == cells_) --everywhere_;
    it.list = kNowhere;
    it.prev = it.next = -1;
}

void CullGrid::refreshObjects(std::span<GameObject* const> objects) {
    for (GameObject* o : objects)
        for (const auto& c : o->components())
            if (auto* r = dynamic_cast<Renderable*>(c.get()); r && r->boundsListener() == this)
                update(r->boundsSlot());
}

void CullGrid::refreshChanged() {
    // Read by index: nothing reports a change while the boxes are read.
    for (int slot : changed_) {
        items_[std::size_t(slot)].changed = false;
        update(slot);
    }
    changed_.clear();
}

void CullGrid::boundsChanged(Renderable& renderable) {
    const int slot = renderable.boundsSlot();
    if (slot < 0 || std::size_t(slot) >= items_.size()) return;
    Item& it = items_[std::size_t(slot)];
    if (it.renderable != &renderable || it.changed) return;
    it.changed = true;
    changed_.push_back(slot);
}

void CullGrid::forget(Renderable& renderable) {
    const int slot = renderable.boundsSlot();
    if (slot < 0 || std::size_t(slot) >= items_.size()) return;
    if (items_[std::size_t(slot)].renderable != &renderable) return;
    unlink(slot);
    items_[std::size_t(slot)].renderable = nullptr;
    --tracked_;
    renderable.watchBounds(nullptr, -1);
}

}  // namespace engine
