/*
 * Lays a soft glow over a finished frame, working on a coarse grid of cells. The float cells hold
 * first the averaged excess brightness, then its blurred form; a scaled integer copy is what gets
 * interpolated back over the pixels. The stages run in a fixed order because the first sets the
 * grid size and clears the cells that the later ones read. A frame with nothing over the threshold
 * leaves after that first stage, its pixels untouched.
 */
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
    // Each line is copied into a buffer padded by two cells of its end values, so the inner
    // loop has no edge tests.
    auto blurLines = [this](int lines, int length, std::size_t lineStep, std::size_t cellStep) {
        // The four extra cells are two of padding at each end of the line.
        line_.resize(std::size_t(length + 4) * 3);
        for (int l = 0; l < lines; ++l) {
            float* base = cells_.data() + l * lineStep;
            for (int i = -2; i < length + 2; ++i) {
                // Clamping repeats the end cell outwards, so the glow neither darkens at the
                // frame's border nor reads outside the grid.
                const float* cell = base + std::clamp(i, 0, length - 1) * cellStep;
                std::copy_n(cell, 3, &line_[std::size_t(i + 2) * 3]);
            }
            // p trails two cells behind the cell being written, so p[c + 6] is the centre tap.
            // Reading from the copy lets the result overwrite the line in place.
            const float* p = line_.data();
            for (int i = 0; i < length; ++i, p += 3) {
                float* out = base + i * cellStep;
                // The weights 1, 4, 6, 4, 1 add up to 16, so an even area keeps its value.
                for (int c = 0; c < 3; ++c)
                    out[c] =
                        (p[c] + p[c + 12] + 4 * (p[c + 3] + p[c + 9]) + 6 * p[c + 6]) * (1 / 16.f);
            }
        }
    };
    // Each pass spreads light by two cells, so the two together reach four cells, or 32 pixels,
    // along each axis.
    for (int pass = 0; pass < 2; ++pass) {
        blurLines(ch_, cw_, std::size_t(cw_) * 3, 3);  // rows
        blurLines(cw_, ch_, 3, std::size_t(cw_) * 3);  // columns
    }
}

namespace {
// Adds the glow to the pixels [from, to) of a row: a straight line from the left cell's value
// at the first pixel's centre towards the right cell's, stepped per pixel in 1/16 units of
// 8.8 fixed point.
void addSpan(Argb* out, int from, int to, const std::uint32_t* l, const std::uint32_t* r) {
    std::int32_t v[3], step[3];
    for (int c = 0; c < 3; ++c) {
        const std::int32_t d = std::int32_t(r[c]) - std::int32_t(l[c]);
        // With l = 0 and r = 2048 (8 levels), v starts at 2048 and steps by 4096, so eight pixels
        // gain 0, 1, 2 up to 7. Equal ends give a step of 0, which is why a flat span may have any
        // length.
        v[c] = std::int32_t(l[c]) * 16 + d;  // the value at the first pixel's centre
        step[c] = d * 2;
    }
    for (int x = from; x < to; ++x) {
        const Argb p = out[x];
        // The shift by 12 drops the 4 bits of sixteenths and the 8 fraction bits together. The cap
        // at 255 keeps a channel from spilling into its neighbour.
        const std::uint32_t nr = std::min<std::uint32_t>(255, argbR(p) + (v[0] >> 12));
        const std::uint32_t ng = std::min<std::uint32_t>(255, argbG(p) + (v[1] >> 12));
        const std::uint32_t nb = std::min<std::uint32_t>(255, argbB(p) + (v[2] >> 12));
        out[x] = (p & 0xFF000000u) | (nr << 16) | (ng << 8) | nb;
        for (int c = 0; c < 3; ++c) v[c] += step[c];
    }
}
}  // namespace

void BloomEffect::apply(Argb* frame, int width, int height, int pitch, const BloomVolume& s) {
    // Written as a negated test so that a NaN intensity also returns here.
    if (!(s.intensity > 0) || width <= 0 || height <= 0) return;
    if (!brightPass(frame, width, height, pitch, s.threshold)) return;
    blur();
    toFixedPoint(s);
    addBack(frame, width, height, pitch);
}

bool BloomEffect::brightPass(const Argb* frame, int width, int height, int pitch,
                             float thresholdLevel) {
    // Rounds up, so a partial cell covers the remainder: 1920 wide gives 240 cells, 1922 gives
    // 241.
    cw_ = (width + kFactor - 1) / kFactor;
    ch_ = (height + kFactor - 1) / kFactor;
    // Must clear, not just resize: dark cells are not written below and would keep the last
    // frame's glow.
    cells_.assign(std::size_t(cw_) * ch_ * 3, 0.0f);

    // Every other pixel of a cell, on both axes.
    const int threshold = std::clamp(static_cast<int>(std::lround(thresholdLevel * 255)), 0, 255);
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
                    // Past this test m is at least 1, so the division below has no zero divisor.
                    if (m <= threshold) continue;
                    // Keep the part above the threshold, in the pixel's own hue.
                    const float keep = float(m - threshold) / float(m);
                    // At a threshold of 204, a pixel (255, 128, 0) keeps 51/255 = 0.2 of itself
                    // and adds (51, 25.6, 0).
                    sum[0] += argbR(p) * keep;
                    sum[1] += argbG(p) * keep;
                    sum[2] += argbB(p) * keep;
                }
            }
            if (samples && (sum[0] > 0 || sum[1] > 0 || sum[2] > 0)) {
                anyBright = true;
                float* out = &cells_[(std::size_t(cy) * cw_ + cx) * 3];
                // Dark samples count in the divisor, so a single bright one among 16 gives a
                // sixteenth of its excess.
                for (int c = 0; c < 3; ++c) out[c] = sum[c] / samples;
            }
        }
    }
    return anyBright;
}

void BloomEffect::toFixedPoint(const BloomVolume& s) {
    // Negative tint channels count as 0, and the tint's alpha plays no part.
    const float scale[3] = {s.intensity * std::max(0.0f, s.tint.r),
                            s.intensity * std::max(0.0f, s.tint.g),
                            s.intensity * std::max(0.0f, s.tint.b)};
    added_.resize(cells_.size());
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const float v = cells_[i] * scale[i % 3];
        // The cap of 1024 levels makes the largest value 262144, which still fits 32 bits when
        // addBack multiplies it by 256.
        added_[i] = v < 1.0f / 256 ? 0u : static_cast<std::uint32_t>(std::min(v, 1024.0f) * 256);
    }
}

void BloomEffect::addBack(Argb* frame, int width, int height, int pitch) {
    constexpr int kHalf = kFactor / 2;
    row_.resize(std::size_t(cw_) * 3);
    for (int y = 0; y < height; ++y) {
        // Cell centres lie at pixels 4, 12, 20 and so on. Row 12 gives 12.5 / 8 - 0.5 = 1.0625, so
        // y0 = 1 and wy = 16; rows beyond the outer centres clamp to the edge cells.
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
        const std::uint32_t* cells = row_.data();
        // Before the first centre and after the last one the glow is flat.
        addSpan(out, 0, std::min(kHalf, width), cells, cells);
        for (int i = 0; i + 1 < cw_; ++i) {
            const std::uint32_t* l = cells + i * 3;
            const std::uint32_t* r = l + 3;
            if ((l[0] | l[1] | l[2] | r[0] | r[1] | r[2]) == 0) continue;
            const int from = i * kFactor + kHalf;
            addSpan(out, from, std::min(from + kFactor, width), l, r);
        }
        // A narrow last cell can have its centre past the frame: at width 1922 it is 1924, and the
        // span before it, cut at the width, has already finished the row.
        const int last = (cw_ - 1) * kFactor + kHalf;
        if (last < width) addSpan(out, last, width, cells + (cw_ - 1) * 3, cells + (cw_ - 1) * 3);
    }
}

}  // namespace engine
