// Plain value types of the rendering module: rectangles in pixels and in screen space, packed
// pixels, and the one rule for how a colour's alpha turns into drawing.
//
// Screen space is the drawn frame in pixels: origin at the top-left corner, x right, y down
// (the same as window pointer positions, before letterboxing).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/math.h"

namespace engine {

/// A rectangle of whole pixels (texture regions, clip rectangles, viewports).
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const PixelRect&) const = default;
    /// True if the rectangle covers no pixel.
    constexpr bool empty() const { return w <= 0 || h <= 0; }
    /// The overlap of two rectangles (empty when they do not meet).
    constexpr PixelRect intersect(const PixelRect& o) const {
        const int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        const int x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
        return x1 > x0 && y1 > y0 ? PixelRect{x0, y0, x1 - x0, y1 - y0} : PixelRect{x0, y0, 0, 0};
    }
};

/// A rectangle with fractional coordinates: screen pixels, or fractions of the screen for a
/// camera viewport (there with the origin at the bottom-left and y up).
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const ScreenRect&) const = default;
};

/// A pixel as stored in textures and the frame: 0xAARRGGBB (SDL's ARGB8888).
using Argb = std::uint32_t;

/// Packs 8-bit channels into a pixel.
constexpr Argb packArgb(int r, int g, int b, int a = 255) {
    return (Argb(a & 255) << 24) | (Argb(r & 255) << 16) | (Argb(g & 255) << 8) | Argb(b & 255);
}
/// The alpha, red, green and blue bytes of a pixel.
constexpr int argbA(Argb p) {
    return int(p >> 24);
}
constexpr int argbR(Argb p) {
    return int((p >> 16) & 255);
}
constexpr int argbG(Argb p) {
    return int((p >> 8) & 255);
}
constexpr int argbB(Argb p) {
    return int(p & 255);
}

/// A colour channel in [0, 1] as a byte (out-of-range values clamp).
inline int channelByte(float v) {
    if (!(v > 0)) return 0;  // also NaN
    if (v >= 1) return 255;
    return static_cast<int>(std::lround(v * 255.0f));
}

/// A colour's modulation as bytes. Fades write alphas just outside [0, 1] (a little below 0
/// at the end of a fade out, a little above 1 at the end of a fade in): at or below 0 nothing
/// is drawn, at or above 1 the picture is opaque.
struct Modulation {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    /// False when the colour draws nothing (alpha at or below 0, or a byte alpha of 0).
    bool visible = true;
};
inline Modulation modulationOf(Color c) {
    Modulation m;
    m.r = static_cast<std::uint8_t>(channelByte(c.r));
    m.g = static_cast<std::uint8_t>(channelByte(c.g));
    m.b = static_cast<std::uint8_t>(channelByte(c.b));
    m.a = static_cast<std::uint8_t>(channelByte(c.a));
    m.visible = c.a > 0 && m.a > 0;
    return m;
}

}  // namespace engine
