// The frame's way to the window: the surface way shows exactly the drawn pixels (drawn in place
// or copied at the frame's size, scaled by whole or fractional factors otherwise, black outside
// the letterbox), and the automatic choice keeps software GL drivers away from the frame.
#include "engine/render/window_presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/render/renderer.h"
#include "support/test_runtime.h"

namespace engine {
namespace {

// A frame whose every pixel differs from its neighbours.
std::vector<Argb> patternFrame(int w, int h) {
    std::vector<Argb> f(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f[std::size_t(y) * w + x] = packArgb(x * 7, y * 11, x ^ y);
    return f;
}

TEST(NearestScaler, MapsEveryDestinationPixelToItsSourcePixel) {
    const int w = 8, h = 4;
    const auto frame = patternFrame(w, h);
    struct Case {
        int pw, ph;
        PixelRect dest;
    };
    const Case cases[] = {
        {8, 4, {0, 0, 8, 4}},      // the same size
        {20, 10, {2, 1, 16, 8}},   // twice, inside a border
        {4, 2, {0, 0, 4, 2}},      // half
        {13, 7, {1, 0, 11, 6}},    // a fractional scale
        {10, 5, {-3, -2, 16, 8}},  // larger than the picture: clipped at its edges
    };
    NearestScaler scaler;
    for (const Case& c : cases) {
        std::vector<Argb> out(std::size_t(c.pw) * c.ph, 0xDEADBEEF);
        scaler.scale(frame.data(), w, h, out.data(), c.pw * 4, c.pw, c.ph, c.dest);
        for (int y = 0; y < c.ph; ++y)
            for (int x = 0; x < c.pw; ++x) {
                const bool inside = x >= c.dest.x && x < c.dest.x + c.dest.w && y >= c.dest.y &&
                                    y < c.dest.y + c.dest.h;
                const Argb want = inside ? frame[std::size_t((y - c.dest.y) * h / c.dest.h) * w +
                                                 (x - c.dest.x) * w / c.dest.w]
                                         : 0xDEADBEEF;
                ASSERT_EQ(out[std::size_t(y) * c.pw + x], want)
                    << c.pw << "x" << c.ph << " at " << x << "," << y;
            }
    }
}

TEST(WindowPresenter, ReadsTheModeAndKnowsSoftwareDrivers) {
    PresentMode m = PresentMode::Texture;
    EXPECT_TRUE(parsePresentMode("auto", m));
    EXPECT_EQ(m, PresentMode::Auto);
    EXPECT_TRUE(parsePresentMode("cpu", m));
    EXPECT_EQ(m, PresentMode::Surface);
    EXPECT_TRUE(parsePresentMode("gpu", m));
    EXPECT_EQ(m, PresentMode::Texture);
    EXPECT_FALSE(parsePresentMode("GPU", m));
    EXPECT_FALSE(parsePresentMode("", m));

    for (const char* soft : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer",
                             "Google SwiftShader", "Mesa swrast"})
        EXPECT_TRUE(isSoftwareGlRenderer(soft)) << soft;
    for (const char* hard :
         {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)",
          "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "NVIDIA GeForce GTX 1060", ""})
        EXPECT_FALSE(isSoftwareGlRenderer(hard)) << hard;
}

// The pixels the window shows, read back from its surface.
Argb shownPixel(SDL_Window* window, int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    Uint8 r, g, b;
    const Uint32 raw = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                        std::size_t(y) * s->pitch + x * 4);
    SDL_GetRGB(raw, s->format, &r, &g, &b);
    return packArgb(r, g, b);
}

TEST(WindowPresenter, TheSurfaceWayShowsTheFrameExactlyAtAnySize) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);  // CTest sets it; a bare run of the binary may not
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const int w = 64, h = 36;
    SDL_Window* window =
        SDL_CreateWindow("presenter test", 0, 0, w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    std::string error;
    auto p = makeWindowPresenter(window, PresentMode::Surface, false, w, h, error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->describe(), "surface");
    const auto frame = patternFrame(w, h);

    p->present(frame.data(), w, h, {0, 0, w, h});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(shownPixel(window, x, y), frame[std::size_t(y) * w + x] | 0xFF000000u);

    // A larger window: the frame at twice its size in the middle, black all round.
    SDL_SetWindowSize(window, 150, 80);
    int ow = 0, oh = 0;
    ASSERT_TRUE(p->outputSize(ow, oh));
    EXPECT_EQ(ow, 150);
    EXPECT_EQ(oh, 80);
    const PixelRect lb{11, 4, 128, 72};
    p->present(frame.data(), w, h, lb);
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) {
            const bool inside = x >= lb.x && x < lb.x + lb.w && y >= lb.y && y < lb.y + lb.h;
            const Argb want = inside ? frame[std::size_t((y - lb.y) / 2) * w + (x - lb.x) / 2]
                                     : packArgb(0, 0, 0);
            ASSERT_EQ(shownPixel(window, x, y), want | 0xFF000000u) << x << "," << y;
        }
    p.reset();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The renderer's window (it does not hand it out), found by its title.
SDL_Window* windowTitled(const char* title) {
    for (Uint32 id = 1; id < 1024; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id);
            w && std::strcmp(SDL_GetWindowTitle(w), title) == 0)
            return w;
    return nullptr;
}

TEST(WindowPresenter, AFrameOfTheWindowsSizeIsDrawnInPlaceAndSurvivesAResize) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    testing_support::TestRuntime t;
    std::string error;
    const int w = 64, h = 36;
    Renderer::Options o{w, h};
    o.window = true;
    o.vsync = false;
    o.present = PresentMode::Surface;
    o.title = "drawn in place test";
    auto r = Renderer::create(t.rt, o, error);
    ASSERT_TRUE(r) << error;
    SDL_Window* window = windowTitled(o.title.c_str());
    ASSERT_NE(window, nullptr);
    // A red square on black: what the window shows, the frame reads and a capture copies.
    r->addOverlayDrawer([](Renderer& rr) { rr.fillRect({8, 4, 16, 16}, {1, 0, 0, 1}); });
    auto expected = [](int x, int y) {
        const bool red = x >= 8 && x < 24 && y >= 4 && y < 20;
        return red ? packArgb(255, 0, 0) : packArgb(0, 0, 0);
    };

    r->drawFrame();
    EXPECT_EQ(shownPixel(window, 10, 10), expected(10, 10)) << "drawn in place, before present";
    r->present();
    const auto shot = r->captureScreen();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            ASSERT_EQ(shownPixel(window, x, y), expected(x, y)) << x << "," << y;
            ASSERT_EQ(r->pixelAt(x, y) | 0xFF000000u, expected(x, y)) << x << "," << y;
            ASSERT_EQ(shot->pixel(x, y), expected(x, y)) << x << "," << y;
        }

    // A resize between drawing and showing replaces the window's pixels: that frame is dropped
    // (not read from the old pixels), and the next one is shown scaled into the letterbox.
    r->drawFrame();
    SDL_SetWindowSize(window, 2 * w, 2 * h);
    r->present();
    EXPECT_EQ(r->pixelAt(10, 10), packArgb(0, 0, 0));
    r->drawFrame();
    r->present();
    for (int y = 0; y < 2 * h; ++y)
        for (int x = 0; x < 2 * w; ++x)
            ASSERT_EQ(shownPixel(window, x, y), expected(x / 2, y / 2)) << x << "," << y;
}

}  // namespace
}  // namespace engine
