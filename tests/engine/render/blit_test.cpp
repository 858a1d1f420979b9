// The rasteriser against a plain per-pixel model of its rule: every destination pixel of the
// clipped rectangle samples the texel under its centre and blends it (straight alpha, after the
// modulation). The rasteriser prepares each source row once and copies or blends whole spans,
// so scaled-up and scaled-down draws, mirroring, clipping, tints and every kind of texel alpha
// must come out bit for bit as the model says.
#include "engine/render/blit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using namespace engine;

unsigned mul255(unsigned x, unsigned y) {
    const unsigned t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// One texel over one destination pixel.
Argb modelPut(Argb dst, Argb src, Modulation m) {
    unsigned r = argbR(src), g = argbG(src), b = argbB(src), a = argbA(src);
    r = mul255(r, m.r);
    g = mul255(g, m.g);
    b = mul255(b, m.b);
    a = mul255(a, m.a);
    if (a == 0) return dst;
    const unsigned ia = 255 - a;
    return packArgb(int(mul255(r, a) + mul255(argbR(dst), ia)),
                    int(mul255(g, a) + mul255(argbG(dst), ia)),
                    int(mul255(b, a) + mul255(argbB(dst), ia)), int(a + mul255(argbA(dst), ia)));
}

void modelDraw(std::vector<Argb>& frame, int pitch, const Texture& t, const BlitCommand& c) {
    const PixelRect area = c.dest.intersect(c.clip);
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x) {
            int u = int((std::int64_t(2 * (x - c.dest.x) + 1) * c.source.w) / (2 * c.dest.w));
            int v = int((std::int64_t(2 * (y - c.dest.y) + 1) * c.source.h) / (2 * c.dest.h));
            if (c.flipX) u = c.source.w - 1 - u;
            if (c.flipY) v = c.source.h - 1 - v;
            Argb& d = frame[std::size_t(y) * pitch + x];
            d = modelPut(d, t.pixel(c.source.x + u, c.source.y + v), c.tint);
        }
}

struct Case {
    const char* name;
    PixelRect source, dest, clip;
    Modulation tint;
    bool flipX = false, flipY = false;
};

Modulation tint(int r, int g, int b, int a) {
    Modulation m;
    m.r = std::uint8_t(r);
    m.g = std::uint8_t(g);
    m.b = std::uint8_t(b);
    m.a = std::uint8_t(a);
    return m;
}

TEST(Blitter, DrawsWhatThePerPixelRuleSays) {
    constexpr int kW = 96, kH = 64;
    const PixelRect screen{0, 0, kW, kH};
    const Modulation plain = tint(255, 255, 255, 255);
    const Case cases[] = {
        {"one to one", {0, 0, 12, 10}, {5, 7, 12, 10}, screen, plain},
        {"whole-number scale up", {0, 0, 12, 10}, {-3, 2, 48, 40}, screen, plain},
        {"uneven scale up", {2, 1, 7, 5}, {1, 3, 50, 23}, screen, plain},
        {"scale down", {0, 0, 12, 10}, {10, 10, 7, 6}, screen, plain},
        {"mirrored both ways", {1, 2, 9, 7}, {4, 4, 40, 33}, screen, plain, true, true},
        {"clipped on every side", {0, 0, 12, 10}, {-20, -15, 130, 90}, {7, 9, 61, 37}, plain},
        {"half faded", {0, 0, 12, 10}, {0, 0, 60, 50}, screen, tint(255, 255, 255, 128)},
        {"nearly gone", {0, 0, 12, 10}, {3, 1, 60, 50}, screen, tint(255, 255, 255, 1)},
        {"coloured, opaque", {0, 0, 12, 10}, {8, 0, 36, 64}, screen, tint(200, 90, 30, 255)},
        {"coloured and faded, mirrored",
         {3, 0, 9, 10},
         {0, 5, 95, 41},
         screen,
         tint(17, 250, 128, 77),
         true,
         false},
    };
    // Texels of every kind: transparent, opaque, and see-through of any alpha.
    std::mt19937 gen(11);
    std::vector<Argb> texels(12 * 10);
    for (Argb& p : texels) {
        const int kind = int(gen() % 4);
        const int alpha = kind == 0 ? 0 : kind == 1 ? 255 : int(gen() % 256);
        p = packArgb(int(gen() % 256), int(gen() % 256), int(gen() % 256), alpha);
    }
    // And texels in blocks of one kind, as tiles have them (clear and opaque stretches of
    // various lengths beside see-through edges), which the rasteriser takes four at a time.
    std::vector<Argb> blocky(12 * 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            const int block = (x + 3 * (y / 3)) / 5 % 3, alpha = block == 0   ? 0
                                                                 : block == 1 ? 255
                                                                              : 90;
            blocky[std::size_t(y) * 12 + x] =
                packArgb(x * 20, y * 25, int(gen() % 256), x % 7 == 6 ? 200 : alpha);
        }
    for (const Texture& texture : {Texture(12, 10, texels), Texture(12, 10, blocky)})
        for (const Case& c : cases) {
            std::vector<Argb> background(std::size_t(kW) * kH);
            for (Argb& p : background)
                p = packArgb(int(gen() % 256), int(gen() % 256), int(gen() % 256),
                             int(gen() % 256));
            BlitCommand cmd;
            cmd.source = c.source;
            cmd.dest = c.dest;
            cmd.clip = c.clip;
            cmd.tint = c.tint;
            cmd.flipX = c.flipX;
            cmd.flipY = c.flipY;
            std::vector<Argb> expected = background, drawn = background;
            modelDraw(expected, kW, texture, cmd);
            Blitter blitter;
            blitter.draw({drawn.data(), kW, kH, kW}, texture, cmd);
            int wrong = 0, first = -1;
            for (std::size_t i = 0; i < drawn.size(); ++i)
                if (drawn[i] != expected[i] && wrong++ == 0) first = int(i);
            EXPECT_EQ(wrong, 0) << c.name << ": first wrong pixel at (" << first % kW << ", "
                                << first / kW << ")";
        }
}

TEST(Blitter, SeeThroughFillsBlendByTheSameRule) {
    constexpr int kW = 70, kH = 3;  // wider than one blended batch, with a ragged end
    std::mt19937 gen(5);
    std::vector<Argb> frame(std::size_t(kW) * kH);
    for (Argb& p : frame)
        p = packArgb(int(gen() % 256), int(gen() % 256), int(gen() % 256), int(gen() % 256));
    std::vector<Argb> expected = frame;
    const Modulation m = tint(40, 200, 130, 99);
    for (Argb& p : expected) p = modelPut(p, packArgb(255, 255, 255, 255), m);
    Blitter::fill({frame.data(), kW, kH, kW}, {0, 0, kW, kH}, m);
    EXPECT_EQ(frame, expected);
}

}  // namespace
