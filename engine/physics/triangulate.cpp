#include "engine/physics/triangulate.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
float cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Tolerance for "collinear" and "on the edge", relative to the polygon's extent.
float toleranceFor(const std::vector<Vec2>& pts) {
    float extent = 0;
    for (Vec2 p : pts) extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
    return 1e-6f * std::max(1.0f, extent * extent);
}

bool insideOrOn(Vec2 p, Vec2 a, Vec2 b, Vec2 c, float eps) {
    return cross(a, b, p) >= -eps && cross(b, c, p) >= -eps && cross(c, a, p) >= -eps;
}

bool segmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    const float d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 &&
           d4 != 0;
}
}  // namespace

bool convexPieces(const std::vector<Vec2>& path, int maxVertices,
                  std::vector<std::vector<Vec2>>& pieces) {
    pieces.clear();
    std::vector<Vec2> pts;
    pts.reserve(path.size());
    for (Vec2 p : path)
        if (pts.empty() || pts.back() != p) pts.push_back(p);
    while (pts.size() > 1 && pts.back() == pts.front()) pts.pop_back();
    const float eps = toleranceFor(pts);
    // Drop collinear points (they make slivers and zero-area ears).
    for (bool changed = true; changed && pts.size() >= 3;) {
        changed = false;
        for (std::size_t i = 0; i < pts.size() && pts.size() >= 3; ++i) {
            const Vec2 prev = pts[(i + pts.size() - 1) % pts.size()];
            const Vec2 next = pts[(i + 1) % pts.size()];
            if (std::fabs(cross(prev, pts[i], next)) <= eps) {
                pts.erase(pts.begin() + static_cast<long>(i));
                changed = true;
                break;
            }
        }
    }
    if (pts.size() < 3) return false;
    float area2 = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
        area2 += a.x * b.y - b.x * a.y;
    }
    if (std::fabs(area2) <= eps) return false;
    if (area2 < 0) std::reverse(pts.begin(), pts.end());
    const std::size_t n = pts.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (segmentsCross(pts[i], pts[(i + 1) % n], pts[j], pts[(j + 1) % n])) return false;

    bool convex = true;
    for (std::size_t i = 0; i < n && convex; ++i)
        convex = cross(pts[i], pts[(i + 1) % n], pts[(i + 2) % n]) > 0;
    if (convex && static_cast<int>(n) <= maxVertices) {
        pieces.push_back(pts);
        return true;
    }

    // Ear clipping: cut off a convex corner whose triangle holds no other point, repeat.
    std::vector<Vec2> ring = pts;
    while (ring.size() > 3) {
        bool cut = false;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const std::size_t ip = (i + ring.size() - 1) % ring.size(), in = (i + 1) % ring.size();
            const Vec2 a = ring[ip], b = ring[i], c = ring[in];
            if (cross(a, b, c) <= eps) continue;  // reflex or flat corner
            bool empty = true;
            for (std::size_t k = 0; k < ring.size() && empty; ++k) {
                if (k == ip || k == i || k == in) continue;
                if (ring[k] == a || ring[k] == b || ring[k] == c) continue;
                empty = !insideOrOn(ring[k], a, b, c, eps);
            }
            if (!empty) continue;
            pieces.push_back({a, b, c});
            ring.erase(ring.begin() + static_cast<long>(i));
            cut = true;
            break;
        }
        if (!cut) {
            pieces.clear();
            return false;
        }
    }
    if (cross(ring[0], ring[1], ring[2]) > eps) pieces.push_back(ring);
    return !pieces.empty();
}

}  // namespace engine
