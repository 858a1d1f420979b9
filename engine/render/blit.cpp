#include "engine/render/blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define RESOLUTE_BLIT_AVX2 1
#endif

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

// A texel as it goes over the destination, by the same rule as put(): its alpha a after the
// modulation and its channels times a / 255. Drawing it is then dst = p + dst * (255 - a) / 255
// on every channel, which is what blend() works out; 0 draws nothing, alpha 255 replaces.
inline Argb prepared(Argb texel, const Modulation& m, bool plain) {
    const unsigned sa = argbA(texel);
    if (sa == 0) return 0;
    unsigned r = argbR(texel), g = argbG(texel), b = argbB(texel), a = sa;
    if (plain) {
        if (sa == 255) return texel;
    } else {
        a = mul255(sa, m.a);
        if (a == 0) return 0;
        r = mul255(r, m.r);
        g = mul255(g, m.g);
        b = mul255(b, m.b);
    }
    return (Argb(a) << 24) | (Argb(mul255(r, a)) << 16) | (Argb(mul255(g, a)) << 8) |
           Argb(mul255(b, a));
}

// One prepared pixel over a destination pixel.
inline Argb over(Argb dst, Argb p) {
    const unsigned ia = 255 - argbA(p);
    return ((Argb(argbA(p)) + mul255(argbA(dst), ia)) << 24) |
           ((Argb(argbR(p)) + mul255(argbR(dst), ia)) << 16) |
           ((Argb(argbG(p)) + mul255(argbG(dst), ia)) << 8) |
           (Argb(argbB(p)) + mul255(argbB(dst), ia));
}

// Room after a prepared row for fillRun's last store.
constexpr std::size_t kRowSlack = 4;

// n copies of a pixel; may write up to kRowSlack - 1 pixels past the end (runs are short:
// a scaled-up texel is a few pixels wide).
inline void fillRun(Argb* out, int n, Argb p) {
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(static_cast<int>(p));
    for (int i = 0; i < n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
#else
    std::fill_n(out, n, p);
#endif
}

// Texels made ready to draw, n at once: the numbers prepared() gives, four at a time in 16-bit
// lanes (one formula for every alpha: 255 keeps the texel, 0 gives 0).
template <bool plain>
void prepareTexels(const Argb* in, Argb* out, int n, const Modulation& m) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i tint = _mm_set_epi16(m.a, m.r, m.g, m.b, m.a, m.r, m.g, m.b);
    auto mul = [&](__m128i x, __m128i y) {  // mul255 on every lane
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    auto prep = [&](__m128i c) {  // two pixels of 16-bit channels
        if constexpr (!plain) c = mul(c, tint);
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xFF), 0xFF);
        return _mm_or_si128(_mm_andnot_si128(alphaLanes, mul(c, a)), _mm_and_si128(alphaLanes, a));
    };
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // Four clear texels (most of a sparse layer) are clear after any tint.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, alphaBytes), zero)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), zero);
            continue;
        }
        const __m128i lo = prep(_mm_unpacklo_epi8(v, zero));
        const __m128i hi = prep(_mm_unpackhi_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) out[i] = prepared(in[i], m, plain);
}

// A row of prepared pixels over the destination; four at a time in 16-bit lanes, exactly as
// over() rounds (the sums never pass 255).
void overRowSse2(Argb* d, const Argb* p, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    const __m128i full = _mm_set1_epi16(255);
    auto mix = [&](__m128i dst, __m128i src) {  // two pixels of 16-bit channels
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xFF), 0xFF);
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(dst, _mm_sub_epi16(full, a)), half);
        t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        return _mm_add_epi16(src, t);
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i lo = mix(_mm_unpacklo_epi8(dst, zero), _mm_unpacklo_epi8(src, zero));
        const __m128i hi = mix(_mm_unpackhi_epi8(dst, zero), _mm_unpackhi_epi8(src, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) d[i] = over(d[i], p[i]);
}

#if RESOLUTE_BLIT_AVX2
// The same, eight at a time, on processors that have AVX2 (a fade blends whole screens).
__attribute__((target("avx2"))) void overRowAvx2(Argb* d, const Argb* p, int n) {
    int i = 0;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i full = _mm256_set1_epi16(255);
    for (; i + 8 <= n; i += 8) {
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        // Unpacking and packing both work within each 128-bit half, so pixels keep their order.
        __m256i out[2];
        for (int h = 0; h < 2; ++h) {
            const __m256i s16 =
                h ? _mm256_unpackhi_epi8(src, zero) : _mm256_unpacklo_epi8(src, zero);
            const __m256i d16 =
                h ? _mm256_unpackhi_epi8(dst, zero) : _mm256_unpacklo_epi8(dst, zero);
            const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xFF), 0xFF);
            __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(d16, _mm256_sub_epi16(full, a)), half);
            t = _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
            out[h] = _mm256_add_epi16(s16, t);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(out[0], out[1]));
    }
    overRowSse2(d + i, p + i, n - i);
}
#endif

void overRow(Argb* d, const Argb* p, int n) {
#if RESOLUTE_BLIT_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return overRowAvx2(d, p, n);
#endif
    overRowSse2(d, p, n);
}

}  // namespace

template <bool plain>
void Blitter::prepareRow(const Argb* srow, const Modulation& tint) {
    // Kinds of prepared pixels: 0 draws nothing, 1 replaces, 2 blends.
    Argb* row = row_.data();
    spans_.clear();
    // A tinted row has its source columns (in order, either way round) made ready at once; an
    // untinted texel is mostly kept or dropped as it is.
    const Argb* ready = srow;
    if constexpr (!plain) {
        const int first = std::min(runs_.front().column, runs_.back().column);
        const int count = std::max(runs_.front().column, runs_.back().column) - first + 1;
        texels_.resize(std::size_t(count));
        prepareTexels<plain>(srow + first, texels_.data(), count, tint);
        ready = texels_.data() - first;
    }
    int x = 0, start = 0, kind = 0;
    auto becomes = [&](int k) {  // the span kind from x on
        if (k == kind) return;
        if (kind != 0) spans_.push_back({start, x - start, kind == 1});
        kind = k;
        start = x;
    };
    const Run* run = runs_.data();
    const Run* const end = run + runs_.size();
    auto single = [&] {  // one run on its own
        const Argb p = plain ? prepared(srow[run->column], tint, true) : ready[run->column];
        becomes(p == 0 ? 0 : argbA(p) == 255 ? 1 : 2);
        if (p != 0) fillRun(row + x, run->length, p);
        x += run->length;
        ++run;
    };
#if defined(__SSE2__)
    // Four runs of neighbouring source columns whose texels are all clear or all opaque (most
    // of a tile layer) are classified by one test. In both cases the prepared texel is the
    // ready one: a clear texel prepares to 0, an untinted opaque one to itself, and a tinted
    // one is prepared already.
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    while (end - run >= 4) {
        const int c = run[0].column;
        if (run[1].column == c + 1 && run[2].column == c + 2 && run[3].column == c + 3) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ready + c));
            const __m128i alpha = _mm_and_si128(v, alphaBytes);
            const int length = run[0].length + run[1].length + run[2].length + run[3].length;
            const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128()));
            if (clear == 0xFFFF) {
                becomes(0);
                x += length;
                run += 4;
                continue;
            }
            const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaBytes));
            // A tinted texel that is neither clear nor opaque is prepared for blending already:
            // four of them (a layer fading) make one blended stretch.
            const bool blended = !plain && opaque == 0 && clear == 0;
            if (opaque == 0xFFFF || blended) {
                becomes(blended ? 2 : 1);
                if (length == 4) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), v);
                } else if (length == 16 && run[0].length == 4 && run[1].length == 4 &&
                           run[2].length == 4) {
                    // The common scale: every texel four pixels wide.
                    __m128i* out = reinterpret_cast<__m128i*>(row + x);
                    _mm_storeu_si128(out, _mm_shuffle_epi32(v, 0x00));
                    _mm_storeu_si128(out + 1, _mm_shuffle_epi32(v, 0x55));
                    _mm_storeu_si128(out + 2, _mm_shuffle_epi32(v, 0xAA));
                    _mm_storeu_si128(out + 3, _mm_shuffle_epi32(v, 0xFF));
                } else {
                    for (int i = 0, at = x; i < 4; at += run[i].length, ++i)
                        fillRun(row + at, run[i].length, ready[c + i]);
                }
                x += length;
                run += 4;
                continue;
            }
        }
        single();
    }
#endif
    while (run < end) single();
    becomes(0);
}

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
    // Each source row is prepared once into a row of the area's width, split into spans that
    // replace the destination (copied) or blend over it (transparent texels make none); the
    // destination rows a scaled-up texel row covers then only copy or blend those spans.
    row_.resize(std::size_t(area.w) + kRowSlack);
    int preparedRow = -1;
    for (int y = 0; y < area.h; ++y) {
        int v = sampleIndex(area.y + y - c.dest.y, c.dest.h, c.source.h);
        if (c.flipY) v = c.source.h - 1 - v;
        if (v != preparedRow) {
            preparedRow = v;
            const Argb* srow = src + std::size_t(c.source.y + v) * tw;
            if (plain)
                prepareRow<true>(srow, c.tint);
            else
                prepareRow<false>(srow, c.tint);
        }
        Argb* d = target.pixels + std::size_t(area.y + y) * target.pitch + area.x;
        for (const Span& s : spans_) {
            if (s.opaque)
                std::memcpy(d + s.start, row_.data() + s.start,
                            std::size_t(s.length) * sizeof(Argb));
            else
                overRow(d + s.start, row_.data() + s.start, s.length);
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
    // A see-through colour blends as a prepared pixel, a few at a time (see overRow).
    const Argb p = (Argb(m.a) << 24) | (Argb(mul255(m.r, m.a)) << 16) |
                   (Argb(mul255(m.g, m.a)) << 8) | Argb(mul255(m.b, m.a));
    Argb line[64];
    std::fill_n(line, 64, p);
    for (int y = area.y; y < area.y + area.h; ++y) {
        Argb* row = target.pixels + std::size_t(y) * target.pitch + area.x;
        if (m.a == 255) {
            fillRun(row, area.w & ~3, solid);  // whole groups of four, then the rest
            std::fill_n(row + (area.w & ~3), area.w & 3, solid);
        } else {
            for (int x = 0; x < area.w; x += 64) overRow(row + x, line, std::min(64, area.w - x));
        }
    }
}

}  // namespace engine
