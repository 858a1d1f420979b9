/*
 * Cuts corner lists into convex pieces for Box2D and keeps the result between rebuilds. localPath
 * puts points_ and paths_ under one index, bounded by pathCount, and both path and buildShapes go
 * through it. buildShapes shifts each path by the offset, splits it and feeds the sink, splitting
 * again only when shapeDigest changes.
 */
#include "engine/physics/polygon_collider.h"

#include "engine/core/log.h"
#include "engine/physics/triangulate.h"

namespace engine {

static Registration<PolygonCollider2D> polygonReg("PolygonCollider2D",
                                                  "a filled polygon collider of one or more paths",
                                                  [](auto& t) {
                                                      PolygonCollider2D::describeFields(t);
                                                  });

void PolygonCollider2D::describeFields(TypeBuilder<PolygonCollider2D>& t) {
    describeColliderFields(t);
    t.field("points", &PolygonCollider2D::points_,
            "the first path: corner points in order (local units)");
    t.field("paths", &PolygonCollider2D::paths_, "further paths, each a list of corner points");
}

namespace {
// Box2D's polygons hold at most eight points.
constexpr int kMaxPieceVertices = 8;
}  // namespace

// An empty points_ takes up no index. With points_ filled and two further paths, 2 becomes 1 and
// gives paths_[1], while 3 becomes 2 and gives null.
const std::vector<Vec2>* PolygonCollider2D::localPath(int i) const {
    if (i < 0) return nullptr;
    if (!points_.empty()) {
        if (i == 0) return &points_;
        --i;
    }
    return i < static_cast<int>(paths_.size()) ? &paths_[static_cast<std::size_t>(i)] : nullptr;
}

int PolygonCollider2D::pathCount() const {
    return static_cast<int>(paths_.size()) + (points_.empty() ? 0 : 1);
}

std::vector<Vec2> PolygonCollider2D::path(int i) const {
    std::vector<Vec2> out;
    const std::vector<Vec2>* p = localPath(i);
    if (!p) return out;
    out.reserve(p->size());
    // The offset is added before the transform, so it is in local units and follows the object.
    for (Vec2 v : *p) out.push_back(transform().transformPoint(Vec3(v + offset())).xy());
    return out;
}

void PolygonCollider2D::buildShapes(ShapeSink& sink) const {
    // The pieces follow from the paths and the offset alone, not from where the object stands:
    // a collider rebuilt because its object moved or turned (the player facing about) reuses
    // them instead of splitting its paths again.
    const std::uint64_t digest = shapeDigest();
    // A digest can itself be 0, the starting value, so the flag marks the first build.
    if (!piecesBuilt_ || digest != piecesDigest_) {
        piecesBuilt_ = true;
        piecesDigest_ = digest;
        pieces_.clear();
        std::vector<std::vector<Vec2>> split;
        std::vector<Vec2> shifted;
        for (int i = 0; i < pathCount(); ++i) {
            shifted = *localPath(i);
            for (Vec2& v : shifted) v = v + offset();
            if (!convexPieces(shifted, kMaxPieceVertices, split)) {
                log::error("PolygonCollider2D on \"" + gameObject().path() + "\": path " +
                           std::to_string(i) +
                           " is not a simple polygon with an area (it crosses itself or is flat)");
                // The other paths still get their pieces. The digest is already stored, so this
                // error is not repeated until it changes.
                continue;
            }
            for (auto& piece : split) pieces_.push_back(std::move(piece));
        }
    }
    for (auto& piece : pieces_) sink.polygon(piece.data(), static_cast<int>(piece.size()));
}

std::uint64_t PolygonCollider2D::shapeDigest() const {
    std::uint64_t d = baseDigest();
    d = digestBytes(d, points_.data(), points_.size() * sizeof(Vec2));
    for (auto& p : paths_) {
        // The length marks where a path ends; otherwise moving a point from the end of one path to
        // the start of the next would hash the same bytes.
        d = digestOf(d, p.size());
        d = digestBytes(d, p.data(), p.size() * sizeof(Vec2));
    }
    return d;
}

}  // namespace engine
