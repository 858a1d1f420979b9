/*
 * Multiplies the pixels of one camera's viewport by a light factor per colour channel.
 * Registration makes the two light components' fields known by name, and the codec turns the light
 * type's text into the enum. Each pass first reduces the lights to a fill, an ambient sum and a
 * list of point lights near the view. With that list empty, one factor serves the whole viewport;
 * otherwise a factor is worked out per block and then applied. The list and the block factors are
 * members, refilled before they are read, so the order of the steps matters.
 */
#include "engine/render/light.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

static Registration<Light2D> light2DReg(
    "Light2D", "A 2D light: global (lights everything) or point (lights a circle)", [](auto& t) {
        t.field("lightType", &Light2D::type, "\"Global\" or \"Point\"");
        t.field("color", &Light2D::color, "colour of the light");
        t.field("intensity", &Light2D::intensity, "brightness; 1 shows the picture as drawn");
        t.field("radius", &Light2D::radius, "point lights: where the light ends, world units");
        t.field("innerRadius", &Light2D::innerRadius,
                "point lights: full intensity within this distance, world units");
    });

static Registration<SceneLight> sceneLightReg(
    "SceneLight", "A uniform fill light that scales the whole lit picture by colour x intensity",
    [](auto& t) {
        t.field("color", &SceneLight::color, "colour of the fill");
        t.field("intensity", &SceneLight::intensity, "scale of the picture; 1 leaves it as lit");
    });

// Matching is exact, case included. On failure out keeps its earlier value and the message goes to
// ctx.error.
bool FieldCodec<Light2D::Type>::read(const Json& j, Light2D::Type& out, FieldContext& ctx) {
    if (j == "Global")
        out = Light2D::Type::Global;
    else if (j == "Point")
        out = Light2D::Type::Point;
    else {
        ctx.error = "expected \"Global\" or \"Point\", got " + describeJson(j);
        return false;
    }
    return true;
}

namespace {
constexpr int kBlock = 4;         // screen pixels per light block side
constexpr float kMaxFactor = 16;  // more than enough to saturate any channel
constexpr int kOne = 256;         // 1.0 in 8.8 fixed point

std::uint16_t fixedFactor(float f) {
    // Written as a negated comparison so that NaN, for which every comparison is false, also gives
    // 0 along with zero and negative factors.
    if (!(f > 0)) return 0;
    // Clamping before the cast keeps the result at 4096 or less, which fits both 16 bits and the
    // signed lanes of scaleFour. Adding 0.5 rounds to nearest: 1.5 becomes 384.
    return static_cast<std::uint16_t>(std::min(f, kMaxFactor) * kOne + 0.5f);
}

// Smooth falloff: 1 at the inner radius, 0 at the outer one, flat at both ends.
float falloff(float d, float inner, float outer) {
    // These two tests also guard the division below: past them inner < d < outer, so the divisor
    // is positive even when a light is set up with inner >= outer.
    if (d <= inner) return 1;
    if (d >= outer) return 0;
    const float t = (d - inner) / (outer - inner);
    const float s = 1 - t * t;
    // With inner 0 and outer 10, a distance of 5 gives t = 0.5, s = 0.75 and a result of 0.5625.
    return s * s;
}

#if defined(__SSE2__)
// Four pixels times one factor per channel, saturating: (c << 8) * f >> 16 is c * f / 256.
inline void scaleFour(Argb* p, unsigned fr, unsigned fg, unsigned fb) {
    const __m128i zero = _mm_setzero_si128();
    // Memory order of an ARGB pixel is B, G, R, A; alpha keeps a factor of 1.
    const __m128i f = _mm_setr_epi16(short(fb), short(fg), short(fr), short(kOne), short(fb),
                                     short(fg), short(fr), short(kOne));
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Unpacking with zero as the first operand puts each channel in the high byte of its 16-bit
    // lane, which is the c << 8. The high half of the product is then the scaled channel: 100 with
    // a factor of 384 gives 150.
    const __m128i lo = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, px), f);
    const __m128i hi = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, px), f);
    // Lanes hold at most 255 * 4096 / 256 = 4080, still positive as signed 16-bit values, so the
    // pack clamps bright ones to 255.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(lo, hi));
}
#endif

inline Argb scalePixel(Argb p, unsigned fr, unsigned fg, unsigned fb) {
    // Adding 128, half of 256, rounds to nearest. The clamp also keeps a bright channel from
    // spilling into its neighbour's bits when the pixel is put together.
    const unsigned r = std::min(255u, (unsigned(argbR(p)) * fr + 128) >> 8);
    const unsigned g = std::min(255u, (unsigned(argbG(p)) * fg + 128) >> 8);
    const unsigned b = std::min(255u, (unsigned(argbB(p)) * fb + 128) >> 8);
    return (p & 0xFF000000u) | (r << 16) | (g << 8) | b;
}
}  // namespace

void LightingPass::apply(Argb* frame, int pitch, const CameraView& view,
                         const std::vector<Light2D*>& lights,
                         const std::vector<SceneLight*>& sceneLights) {
    if ((lights.empty() && sceneLights.empty()) || !view.valid()) return;
    const Rgb fill = sceneFill(sceneLights);
    // Must come before the test of points_, which this call fills.
    const Rgb ambient = gatherLights(view, lights);
    if (points_.empty()) {
        applyUniform(frame, pitch, view.viewport, ambient, fill);
    } else {
        computeBlocks(view, ambient, fill);
        applyBlocks(frame, pitch, view.viewport);
    }
}

LightingPass::Rgb LightingPass::sceneFill(const std::vector<SceneLight*>& sceneLights) {
    // Starts at 1 because the fills multiply: two of intensity 2 and 0.5 cancel out.
    Rgb fill = {1, 1, 1};
    for (const SceneLight* s : sceneLights) {
        fill[0] *= s->color.r * s->intensity;
        fill[1] *= s->color.g * s->intensity;
        fill[2] *= s->color.b * s->intensity;
    }
    return fill;
}

LightingPass::Rgb LightingPass::gatherLights(const CameraView& view,
                                             const std::vector<Light2D*>& lights) {
    points_.clear();
    // No 2D light means unlit, factor 1. A list holding only point lights goes on instead with an
    // ambient of 0, so places they do not reach turn black.
    if (lights.empty()) return {1, 1, 1};
    Rgb ambient = {0, 0, 0};
    const Vec2 lo = view.worldMin(), hi = view.worldMax();
    for (const Light2D* l : lights) {
        if (l->type == Light2D::Type::Global) {
            ambient[0] += l->color.r * l->intensity;
            ambient[1] += l->color.g * l->intensity;
            ambient[2] += l->color.b * l->intensity;
            continue;
        }
        const Vec2 p = l->transform().position().xy();
        const float r = l->radius;
        // Compares the square around the light's circle with the view's box. A light near a corner
        // may pass without touching the view; the distance test in computeBlocks then drops it.
        if (r > 0 && l->intensity > 0 && p.x + r > lo.x && p.x - r < hi.x && p.y + r > lo.y &&
            p.y - r < hi.y)
            points_.push_back({p, std::max(0.0f, l->innerRadius), r, l->color.r * l->intensity,
                               l->color.g * l->intensity, l->color.b * l->intensity});
    }
    return ambient;
}

void LightingPass::applyUniform(Argb* frame, int pitch, const PixelRect& vp, Rgb ambient,
                                Rgb fill) {
    // One factor for the whole view: a table per channel.
    const unsigned f[3] = {fixedFactor(ambient[0] * fill[0]), fixedFactor(ambient[1] * fill[1]),
                           fixedFactor(ambient[2] * fill[2])};
    // A factor of exactly 256 in all three channels would leave each pixel as it is.
    if (f[0] == kOne && f[1] == kOne && f[2] == kOne) return;
    std::uint8_t table[3][256];
    for (int c = 0; c < 3; ++c)
        for (unsigned v = 0; v < 256; ++v)
            table[c][v] = static_cast<std::uint8_t>(std::min(255u, (v * f[c] + 128) >> 8));
    for (int y = vp.y; y < vp.y + vp.h; ++y) {
        Argb* row = frame + std::size_t(y) * pitch;
        for (int x = vp.x; x < vp.x + vp.w; ++x) {
            const Argb p = row[x];
            row[x] = (p & 0xFF000000u) | (Argb(table[0][argbR(p)]) << 16) |
                     (Argb(table[1][argbG(p)]) << 8) | Argb(table[2][argbB(p)]);
        }
    }
}

void LightingPass::computeBlocks(const CameraView& view, Rgb ambient, Rgb fill) {
    // One factor per block of 4×4 pixels, taken at the block's centre.
    const PixelRect vp = view.viewport;
    // Rounds up so a partial block at the right or bottom edge gets a factor too: a width of 10
    // makes 3 blocks. applyBlocks must derive the same bw, or it reads the wrong rows.
    const int bw = (vp.w + kBlock - 1) / kBlock, bh = (vp.h + kBlock - 1) / kBlock;
    blocks_.resize(std::size_t(bw) * bh * 3);
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            const Vec2 w = view.screenToWorld(
                {vp.x + bx * kBlock + kBlock * 0.5f, vp.y + by * kBlock + kBlock * 0.5f});
            float sum[3] = {ambient[0], ambient[1], ambient[2]};
            for (const Point& l : points_) {
                const Vec2 d = w - l.position;
                const float d2 = d.x * d.x + d.y * d.y;
                // Comparing squares spares the square root for blocks out of the light's reach.
                if (d2 >= l.outer * l.outer) continue;
                const float k = falloff(std::sqrt(d2), l.inner, l.outer);
                sum[0] += l.r * k;
                sum[1] += l.g * k;
                sum[2] += l.b * k;
            }
            std::uint16_t* out = &blocks_[(std::size_t(by) * bw + bx) * 3];
            // The sum is not clamped before the fill scales it, so a sum of 3 under a fill of 0.5
            // still brightens, by 1.5.
            for (int c = 0; c < 3; ++c) out[c] = fixedFactor(sum[c] * fill[c]);
        }
    }
}

void LightingPass::applyBlocks(Argb* frame, int pitch, const PixelRect& vp) const {
    const int bw = (vp.w + kBlock - 1) / kBlock;
    for (int y = 0; y < vp.h; ++y) {
        Argb* row = frame + std::size_t(vp.y + y) * pitch + vp.x;
        // Blocks are counted from the viewport's corner, not the frame's, so rows 0 to 3 of the
        // viewport share the first row of factors.
        const std::uint16_t* f = &blocks_[std::size_t(y / kBlock) * bw * 3];
        // f advances in the loop header so that the continue statements below keep it in step with
        // x0.
        for (int x0 = 0; x0 < vp.w; x0 += kBlock, f += 3) {
            if (f[0] == kOne && f[1] == kOne && f[2] == kOne) continue;
            const int x1 = std::min(vp.w, x0 + kBlock);
#if defined(__SSE2__)
            if (x1 - x0 == 4) {  // a whole block row: four pixels with one factor
                scaleFour(row + x0, f[0], f[1], f[2]);
                continue;
            }
#endif
            // Handles blocks cut short by the viewport's right edge, where four pixels at once
            // would write past it, and every block when SSE2 is not available.
            for (int x = x0; x < x1; ++x) row[x] = scalePixel(row[x], f[0], f[1], f[2]);
        }
    }
}

}  // namespace engine
