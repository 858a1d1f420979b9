#include "engine/render/bloom.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"

namespace engine {

static Registration<BloomVolume> bloomReg(
    "BloomVolume", "Turns on bloom: bright parts of the picture glow", [](auto& t) {
        t.field("intensity", &BloomVolume::intensity, "strength of the glow; 0 turns it off");
        t.field("threshold", &BloomVolume::threshold,
                "brightness (0..1) above which a pixel glows");
        t.field("tint", &BloomVolume::tint, "colour of the glow");
    });

void BloomEffect::blur() {
    // Two passes of a 5-tap binomial kernel along each axis: close to a Gaussian of ~1.4 cells.
    static constexpr float k[5] = {1 / 16.f, 4 / 16.f, 6 / 16.f, 4 / 16.f, 1 / 16.f};
    scratch_.resize(cells_.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < ch_; ++y)
            for (int x = 0; x < cw_; ++x)
                for (int c = 0; c < 3; ++c) {
                    float s = 0;
                    for (int i = -2; i <= 2; ++i) {
                        const int xx = std::clamp(x + i, 0, cw_ - 1);
                        s += k[i + 2] * cells_[(std::size_t(y) * cw_ + xx) * 3 + c];
                    }
                    scratch_[(std::size_t(y) * cw_ + x) * 3 + c] = s;
                }
        for (int y = 0; y < ch_; ++y)
            for (int x = 0; x < cw_; ++x)
                for (int c = 0; c < 3; ++c) {
                    float s = 0;
                    for (int i = -2; i <= 2; ++i) {
                        const int yy = std::clamp(y + i, 0, ch_ - 1);
                        s += k[i + 2] * scratch_[(std::size_t(yy) * cw_ + x) * 3 + c];
                    }
                    cells_[(std::size_t(y) * cw_ + x) * 3 + c] = s;
                }
    }
}

void BloomEffect::apply(Argb* frame, int width, int height, int pitch, const BloomVolume& s) {
    if (!(s.intensity > 0) || width <= 0 || height <= 0) return;
    cw_ = (width + kFactor - 1) / kFactor;
    ch_ = (height + kFactor - 1) / kFactor;
    cells_.assign(std::size_t(cw_) * ch_ * 3, 0.0f);

    // Bright pass and reduction: every other pixel of a cell, on both axes.
    const int threshold = std::clamp(static_cast<int>(std::lround(s.threshold * 255)), 0, 255);
    bool anyBright = false;
    for (int cy = 0; cy < ch_; ++cy) {
        for (int cx = 0; cx < cw_; ++cx) {
            float sum[3] = {0, 0, 0};
            int samples = 0;
            for (int y = cy * kFactor; y < std::min(height, (cy + 1) * kFactor); y += 2) {
                const Argb* row = frame + std::size_t(y) * pitch;
                for (int x = cx * kFactor; x < std::min(width, (cx + 1) * kFactor); x += 2) {
                    ++samples;
                    const Argb p = row[x];
                    const int m = std::max({argbR(p), argbG(p), argbB(p)});
                    if (m <= threshold) continue;
                    // Keep the part above the threshold, in the pixel's own hue.
                    const float keep = float(m - threshold) / float(m);
                    sum[0] += argbR(p) * keep;
                    sum[1] += argbG(p) * keep;
                    sum[2] += argbB(p) * keep;
                }
            }
            if (samples && (sum[0] > 0 || sum[1] > 0 || sum[2] > 0)) {
                anyBright = true;
                float* out = &cells_[(std::size_t(cy) * cw_ + cx) * 3];
                for (int c = 0; c < 3; ++c) out[c] = sum[c] / samples;
            }
        }
    }
    if (!anyBright) return;
    blur();

    // The glow per cell as 8.8 fixed point, scaled by intensity and tint.
    const float scale[3] = {s.intensity * std::max(0.0f, s.tint.r),
                            s.intensity * std::max(0.0f, s.tint.g),
                            s.intensity * std::max(0.0f, s.tint.b)};
    added_.resize(cells_.size());
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const float v = cells_[i] * scale[i % 3];
        added_[i] = v < 1.0f / 256 ? 0u : static_cast<std::uint32_t>(std::min(v, 1024.0f) * 256);
    }

    // Add back with bilinear filtering between cell centres.
    row_.resize(std::size_t(cw_) * 3);
    for (int y = 0; y < height; ++y) {
        const float fy = std::clamp((y + 0.5f) / kFactor - 0.5f, 0.0f, float(ch_ - 1));
        const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, ch_ - 1);
        const std::uint32_t wy = static_cast<std::uint32_t>((fy - y0) * 256);
        const std::uint32_t* a = &added_[std::size_t(y0) * cw_ * 3];
        const std::uint32_t* b = &added_[std::size_t(y1) * cw_ * 3];
        bool any = false;
        for (int i = 0; i < cw_ * 3; ++i) {
            row_[i] = (a[i] * (256 - wy) + b[i] * wy) >> 8;
            any |= row_[i] != 0;
        }
        if (!any) continue;
        Argb* out = frame + std::size_t(y) * pitch;
        for (int x = 0; x < width; ++x) {
            const float fx = std::clamp((x + 0.5f) / kFactor - 0.5f, 0.0f, float(cw_ - 1));
            const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, cw_ - 1);
            const std::uint32_t* l = &row_[std::size_t(x0) * 3];
            const std::uint32_t* r = &row_[std::size_t(x1) * 3];
            if ((l[0] | l[1] | l[2] | r[0] | r[1] | r[2]) == 0) continue;
            const std::uint32_t wx = static_cast<std::uint32_t>((fx - x0) * 256);
            const Argb p = out[x];
            const std::uint32_t ar = ((l[0] * (256 - wx) + r[0] * wx) >> 16);
            const std::uint32_t ag = ((l[1] * (256 - wx) + r[1] * wx) >> 16);
            const std::uint32_t ab = ((l[2] * (256 - wx) + r[2] * wx) >> 16);
            const std::uint32_t nr = std::min<std::uint32_t>(255, argbR(p) + ar);
            const std::uint32_t ng = std::min<std::uint32_t>(255, argbG(p) + ag);
            const std::uint32_t nb = std::min<std::uint32_t>(255, argbB(p) + ab);
            out[x] = (p & 0xFF000000u) | (nr << 16) | (ng << 8) | nb;
        }
    }
}

}  // namespace engine
