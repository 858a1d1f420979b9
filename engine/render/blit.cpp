#include "engine/render/blit.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// x * y / 255, rounded, for bytes.
inline unsigned mul255(unsigned x, unsigned y) {
    const unsigned t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// Source over destination with straight alpha; `a` is the source alpha after modulation.
inline Argb blend(Argb dst, unsigned r, unsigned g, unsigned b, unsigned a) {
    const unsigned ia = 255 - a;
    const unsigned outR = mul255(r, a) + mul255(argbR(dst), ia);
    const unsigned outG = mul255(g, a) + mul255(argbG(dst), ia);
    const unsigned outB = mul255(b, a) + mul255(argbB(dst), ia);
    const unsigned outA = a + mul255(argbA(dst), ia);
    return (Argb(outA) << 24) | (Argb(outR) << 16) | (Argb(outG) << 8) | Argb(outB);
}

// Writes one source texel over a destination pixel under the modulation.
inline void put(Argb& dst, Argb src, const Modulation& m, bool plain) {
    const unsigned sa = argbA(src);
    if (sa == 0) return;
    if (plain) {  // no modulation: opaque texels are copied
        if (sa == 255)
            dst = src;
        else
            dst = blend(dst, argbR(src), argbG(src), argbB(src), sa);
        return;
    }
    const unsigned a = mul255(sa, m.a);
    if (a == 0) return;
    dst = blend(dst, mul255(argbR(src), m.r), mul255(argbG(src), m.g), mul255(argbB(src), m.b), a);
}

// The source index under the centre of destination pixel i of n, over a source span of s.
inline int sampleIndex(int i, int n, int s) {
    return static_cast<int>((std::int64_t(2 * i + 1) * s) / (std::int64_t(2) * n));
}

}  // namespace

void Blitter::draw(const BlitTarget& target, const Texture& texture, const BlitCommand& c) {
    if (c.angleDegrees != 0) {
        drawTurned(target, texture, c);
        return;
    }
    const PixelRect area = c.dest.intersect(c.clip);
    if (area.empty() || c.source.empty()) return;
    const bool plain = c.tint.r == 255 && c.tint.g == 255 && c.tint.b == 255 && c.tint.a == 255;
    const int tw = texture.width();
    const Argb* src = texture.pixels().data();

    // Runs of destination columns that sample the same source column (a scaled-up texel).
    runs_.clear();
    for (int x = 0; x < area.w; ++x) {
        int u = sampleIndex(area.x + x - c.dest.x, c.dest.w, c.source.w);
        if (c.flipX) u = c.source.w - 1 - u;
        const int column = c.source.x + u;
        if (!runs_.empty() && runs_.back().column == column)
            ++runs_.back().length;
        else
            runs_.push_back({column, 1});
    }
    for (int y = 0; y < area.h; ++y) {
        int v = sampleIndex(area.y + y - c.dest.y, c.dest.h, c.source.h);
        if (c.flipY) v = c.source.h - 1 - v;
        const Argb* srow = src + std::size_t(c.source.y + v) * tw;
        Argb* d = target.pixels + std::size_t(area.y + y) * target.pitch + area.x;
        for (const Run& run : runs_) {
            const Argb texel = srow[run.column];
            if (plain && argbA(texel) == 255)
                std::fill_n(d, run.length, texel);
            else if (argbA(texel) != 0)
                for (int i = 0; i < run.length; ++i) put(d[i], texel, c.tint, plain);
            d += run.length;
        }
    }
}

void Blitter::drawTurned(const BlitTarget& target, const Texture& texture, const BlitCommand& c) {
    if (c.source.empty() || c.dest.empty()) return;
    const float rad = c.angleDegrees * 3.14159265358979f / 180.0f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    const float cx = c.dest.x + c.center.x, cy = c.dest.y + c.center.y;
    // The turned rectangle's bounding box, clipped.
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    const float corners[4][2] = {{float(c.dest.x), float(c.dest.y)},
                                 {float(c.dest.x + c.dest.w), float(c.dest.y)},
                                 {float(c.dest.x), float(c.dest.y + c.dest.h)},
                                 {float(c.dest.x + c.dest.w), float(c.dest.y + c.dest.h)}};
    for (auto& p : corners) {
        const float dx = p[0] - cx, dy = p[1] - cy;
        const float x = cx + dx * cs - dy * sn, y = cy + dx * sn + dy * cs;
        lo[0] = std::min(lo[0], x);
        lo[1] = std::min(lo[1], y);
        hi[0] = std::max(hi[0], x);
        hi[1] = std::max(hi[1], y);
    }
    const PixelRect box{int(std::floor(lo[0])), int(std::floor(lo[1])),
                        int(std::ceil(hi[0])) - int(std::floor(lo[0])),
                        int(std::ceil(hi[1])) - int(std::floor(lo[1]))};
    const PixelRect area = box.intersect(c.clip);
    if (area.empty()) return;
    const bool plain = c.tint.r == 255 && c.tint.g == 255 && c.tint.b == 255 && c.tint.a == 255;
    const int tw = texture.width();
    const Argb* src = texture.pixels().data();
    const float sx = float(c.source.w) / c.dest.w, sy = float(c.source.h) / c.dest.h;
    for (int y = area.y; y < area.y + area.h; ++y) {
        Argb* drow = target.pixels + std::size_t(y) * target.pitch;
        for (int x = area.x; x < area.x + area.w; ++x) {
            // Turn the pixel centre back into the unturned rectangle.
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            const float ux = cx + dx * cs + dy * sn - c.dest.x;
            const float uy = cy - dx * sn + dy * cs - c.dest.y;
            if (ux < 0 || uy < 0 || ux >= c.dest.w || uy >= c.dest.h) continue;
            int u = std::min(c.source.w - 1, int(ux * sx));
            int v = std::min(c.source.h - 1, int(uy * sy));
            if (c.flipX) u = c.source.w - 1 - u;
            if (c.flipY) v = c.source.h - 1 - v;
            put(drow[x], src[std::size_t(c.source.y + v) * tw + c.source.x + u], c.tint, plain);
        }
    }
}

void Blitter::fill(const BlitTarget& target, const PixelRect& area, Modulation m) {
    if (area.empty() || !m.visible) return;
    const Argb solid = packArgb(m.r, m.g, m.b, 255);
    for (int y = area.y; y < area.y + area.h; ++y) {
        Argb* row = target.pixels + std::size_t(y) * target.pitch + area.x;
        if (m.a == 255) {
            std::fill_n(row, area.w, solid);
        } else {
            for (int x = 0; x < area.w; ++x) row[x] = blend(row[x], m.r, m.g, m.b, m.a);
        }
    }
}

}  // namespace engine
