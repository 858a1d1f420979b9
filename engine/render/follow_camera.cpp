#include "engine/render/follow_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/runtime.h"

namespace engine {

static Registration<FollowCamera> followCameraReg(
    "FollowCamera", "Follows a target with damping, keeping the view inside a polygon",
    [](auto& t) {
        t.field("target", &FollowCamera::target, "the object to follow");
        t.field("offset", &FollowCamera::offset, "added to the target's position, world units");
        t.field("damping", &FollowCamera::damping,
                "seconds to close most of the gap, per axis; 0 snaps");
        t.field("boundingShape", &FollowCamera::boundingShape,
                "world points of the polygon the view stays inside (empty: anywhere)");
    });

namespace {
constexpr float kEdgeTolerance = 1e-3f;  // a view touching the shape's edge still fits

bool pointInPolygon(Vec2 p, const std::vector<Vec2>& poly) {
    bool inside = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2 a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// True if the segment a-b passes through the open box lo-hi (Liang-Barsky clipping).
bool segmentMeetsBox(Vec2 a, Vec2 b, Vec2 lo, Vec2 hi) {
    float t0 = 0, t1 = 1;
    const float d[2] = {b.x - a.x, b.y - a.y};
    const float s[2] = {a.x, a.y};
    const float mn[2] = {lo.x, lo.y}, mx[2] = {hi.x, hi.y};
    for (int k = 0; k < 2; ++k) {
        if (std::fabs(d[k]) < 1e-12f) {
            if (s[k] <= mn[k] || s[k] >= mx[k]) return false;
            continue;
        }
        float ta = (mn[k] - s[k]) / d[k], tb = (mx[k] - s[k]) / d[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 >= t1) return false;
    }
    return true;
}
}  // namespace

void FollowCamera::invalidateCache() {
    cache_.built = false;
    haveLastFit_ = false;
}

void FollowCamera::ensureCache() {
    if (cache_.built) return;
    cache_.built = true;
    cache_.points = boundingShape;
    if (cache_.points.size() < 3) {
        cache_.points.clear();
        return;
    }
    cache_.lo = cache_.hi = cache_.points.front();
    for (Vec2 p : cache_.points) {
        cache_.lo = {std::min(cache_.lo.x, p.x), std::min(cache_.lo.y, p.y)};
        cache_.hi = {std::max(cache_.hi.x, p.x), std::max(cache_.hi.y, p.y)};
    }
}

bool FollowCamera::fits(Vec2 c, Vec2 half) const {
    const std::vector<Vec2>& poly = cache_.points;
    if (!pointInPolygon(c, poly)) return false;
    // With the centre inside and no edge crossing the view, the whole view is inside.
    const Vec2 lo{c.x - half.x + kEdgeTolerance, c.y - half.y + kEdgeTolerance};
    const Vec2 hi{c.x + half.x - kEdgeTolerance, c.y + half.y - kEdgeTolerance};
    if (lo.x >= hi.x || lo.y >= hi.y) return true;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if (segmentMeetsBox(poly[j], poly[i], lo, hi)) return false;
    return true;
}

Vec2 FollowCamera::slide(Vec2 from, Vec2 to, Vec2 half) const {
    if (fits(to, half)) return to;
    // Each halving of the search halves the part of the move left unsure: 24 of them leave
    // less than a millionth of it, far below a pixel.
    constexpr int kHalvings = 24;
    float good = 0, bad = 1;
    for (int i = 0; i < kHalvings; ++i) {
        const float mid = (good + bad) * 0.5f;
        if (fits(from + (to - from) * mid, half))
            good = mid;
        else
            bad = mid;
    }
    return from + (to - from) * good;
}

Vec2 FollowCamera::confine(Vec2 desired, Vec2 half) {
    ensureCache();
    if (cache_.points.empty()) return desired;
    // An axis on which the view does not fit at all is centred on the shape; the fit test
    // then only asks for the centre line on that axis.
    Vec2 test = half;
    if (2 * half.x >= cache_.hi.x - cache_.lo.x) {
        desired.x = (cache_.lo.x + cache_.hi.x) * 0.5f;
        test.x = 0;
    }
    if (2 * half.y >= cache_.hi.y - cache_.lo.y) {
        desired.y = (cache_.lo.y + cache_.hi.y) * 0.5f;
        test.y = 0;
    }
    if (fits(desired, test)) {
        lastFit_ = desired;
        haveLastFit_ = true;
        return desired;
    }
    Vec2 start;
    if (haveLastFit_ && fits(lastFit_, test)) {
        start = lastFit_;
    } else {
        // No known place: the fitting point nearest the wish on a grid over the shape's box.
        constexpr int kGrid = 48;
        const Vec2 lo{cache_.lo.x + test.x, cache_.lo.y + test.y};
        const Vec2 hi{cache_.hi.x - test.x, cache_.hi.y - test.y};
        float best = 1e30f;
        bool found = false;
        for (int gy = 0; gy <= kGrid; ++gy)
            for (int gx = 0; gx <= kGrid; ++gx) {
                const Vec2 c{lo.x + (hi.x - lo.x) * gx / kGrid, lo.y + (hi.y - lo.y) * gy / kGrid};
                const float d = (c - desired).length();
                if (d < best && fits(c, test)) {
                    best = d;
                    start = c;
                    found = true;
                }
            }
        if (!found) {
            // The view fits nowhere (a shape too narrow): stay within its box at least.
            return {std::clamp(desired.x, std::min(lo.x, hi.x), std::max(lo.x, hi.x)),
                    std::clamp(desired.y, std::min(lo.y, hi.y), std::max(lo.y, hi.y))};
        }
    }
    // Slide from the known place towards the wish: along x, then y, then x again.
    Vec2 p = start;
    p = slide(p, {desired.x, p.y}, test);
    p = slide(p, {p.x, desired.y}, test);
    p = slide(p, {desired.x, p.y}, test);
    lastFit_ = p;
    haveLastFit_ = true;
    return p;
}

void FollowCamera::step(float dt, Vec2 half) {
    const Vec3 current = transform().position();
    Vec2 goal = current.xy();
    // A target that was destroyed is forgotten (ids are never reused, addresses may be).
    if (target != seenTarget_) {
        seenTarget_ = target;
        seenTargetId_ = target ? target->id() : 0;
    }
    if (target && (runtime().objectById(seenTargetId_) != target || target->destroyed()))
        target = seenTarget_ = nullptr;
    if (target) goal = target->transform.position().xy() + offset;
    Vec2 next = goal;
    if (placed_) {
        auto ease = [dt](float from, float to, float tau) {
            if (tau <= 0) return to;
            return from + (to - from) * (1 - std::exp(-std::max(0.0f, dt) / tau));
        };
        next = {ease(current.x, goal.x, damping.x), ease(current.y, goal.y, damping.y)};
    }
    placed_ = true;
    next = confine(next, half);
    transform().setPosition({next.x, next.y, current.z});
}

}  // namespace engine
