// Whole-number pixel scaling: the frame shown at the largest whole scale that fits, centred,
// and the plain letterbox when that mode is off or the window is smaller than the frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/renderer.h"
#include "support/test_runtime.h"

namespace engine {
namespace {

struct Case {
    int ow, oh;
    PixelRect expected;
};

TEST(IntegerScaling, PicksTheLargestWholeScaleThatFitsCentred) {
    const Case cases[] = {
        {1920, 1080, {0, 0, 1920, 1080}},      // scale 1, no border
        {2560, 1440, {320, 180, 1920, 1080}},  // 1.33 fits: scale 1 with a border all round
        {3840, 2160, {0, 0, 3840, 2160}},      // scale 2 exactly
        {3839, 2160, {959, 540, 1920, 1080}},  // one pixel short of 2 falls back to 1
        {4000, 2200, {80, 20, 3840, 2160}},    // scale 2 inside a larger area
        {1920, 2160, {0, 540, 1920, 1080}},    // tall window: scale 1 by the width
        {1280, 720, {0, 0, 1280, 720}},        // smaller than the frame: the plain fit
        {960, 1000, {0, 230, 960, 540}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Renderer::fitInsideWhole(c.ow, c.oh, 1920, 1080), c.expected)
            << c.ow << "x" << c.oh;
    EXPECT_EQ(Renderer::fitInsideWhole(1920, 1080, 320, 180), (PixelRect{0, 0, 1920, 1080}));
    EXPECT_EQ(Renderer::fitInsideWhole(2000, 1100, 320, 180), (PixelRect{40, 10, 1920, 1080}));
    EXPECT_EQ(Renderer::fitInsideWhole(100, 100, 0, 180), (PixelRect{0, 0, 0, 0}));
}

TEST(IntegerScaling, TheLetterboxFollowsTheMode) {
    testing_support::TestRuntime t;
    std::string error;
    auto r = Renderer::create(t.rt, Renderer::Options{1920, 1080}, error);
    ASSERT_TRUE(r) << error;
    EXPECT_FALSE(r->integerScaling());
    EXPECT_EQ(r->letterboxIn(2560, 1440), (PixelRect{0, 0, 2560, 1440}));
    r->setIntegerScaling(true);
    EXPECT_EQ(r->letterboxIn(2560, 1440), (PixelRect{320, 180, 1920, 1080}));
    EXPECT_EQ(r->letterboxIn(3840, 2160), (PixelRect{0, 0, 3840, 2160}));
    // Headless there is no window: the frame is the whole output either way.
    EXPECT_EQ(r->letterbox(), (PixelRect{0, 0, 1920, 1080}));
}

// The one window of the test (the renderer does not hand its window out).
SDL_Window* findWindow(const char* title) {
    SDL_Window* found = nullptr;
    for (Uint32 id = 1; id < 1024; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id);
            w && std::strcmp(SDL_GetWindowTitle(w), title) == 0)
            found = w;
    return found;
}

TEST(IntegerScaling, AResizedWindowKeepsTheShapeAndMapsThePointerBack) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);  // CTest sets it; a bare run of the binary may not
    testing_support::TestRuntime t;
    std::string error;
    Renderer::Options o{320, 180};
    o.window = true;
    o.vsync = false;
    o.title = "integer scaling test";
    auto r = Renderer::create(t.rt, o, error);
    ASSERT_TRUE(r) << error;
    SDL_Window* window = findWindow(o.title.c_str());
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 800, 400);
    EXPECT_EQ(r->letterbox(), (PixelRect{44, 0, 711, 400}));  // 2.22, bars left and right
    r->setIntegerScaling(true);
    EXPECT_EQ(r->letterbox(), (PixelRect{80, 20, 640, 360}));  // 2, a border all round
    EXPECT_EQ(r->windowToScreen({80 + 320, 20 + 180}), (Vec2{160, 90}));
    EXPECT_EQ(r->windowToScreen({80, 20}), (Vec2{0, 0}));
    r->present();  // draws into the letterbox without complaint
}

TEST(Fullscreen, LeavingItGivesTheWindowItsSizeAndPictureBack) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    testing_support::TestRuntime t;
    std::string error;
    Renderer::Options o{320, 180};
    o.window = true;
    o.vsync = false;
    o.title = "fullscreen test";
    auto r = Renderer::create(t.rt, o, error);
    ASSERT_TRUE(r) << error;
    SDL_Window* window = findWindow(o.title.c_str());
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 640, 360);
    const PixelRect windowed = r->letterbox();
    r->setFullscreen(true);
    EXPECT_TRUE(r->fullscreen());
    // A window system without a window manager leaves the window at the desktop's size; the
    // same happens when something else changes the size meanwhile.
    SDL_SetWindowSize(window, 1024, 768);
    r->setFullscreen(false);
    EXPECT_FALSE(r->fullscreen());
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    EXPECT_EQ(r->letterbox(), windowed);
    r->setFullscreen(false);  // already windowed: nothing moves
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 640);
}

}  // namespace
}  // namespace engine
