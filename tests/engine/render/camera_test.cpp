// Cameras and the screen: viewports, depth, culling masks, screen/world conversion, the
// overlay hook and the low-level drawing calls, window mode and letterboxing.
#include <cmath>
#include <cstdlib>

#include "render_test_support.h"

using namespace render_test;

namespace {

// Builds small scenes of cameras and one-colour sprites, draws a frame, and compares single pixels
// with positions worked out by hand. A scene change reaches the pixels only with the next frame(),
// so the tests go in steps: change, draw, read. The frame is 128x64 with pixel y growing
// downwards, while world y grows upwards. A full-screen camera of size 2 at the origin shows x
// -4..4 and y -2..2 at 16 pixels a unit, so the one-unit sprite made here fills columns 56..71 and
// rows 16+8..39 around pixel (64, 32). Overlay drawers work in screen pixels instead.
std::shared_ptr<Sprite> unitSprite(Argb c) {
    return Sprite::fromTexture(solid(2, 2, c), {0, 0, 2, 2}, 2);
}

using CameraTest = RenderTest;

TEST_F(CameraTest, WithoutCamerasTheFrameIsBlack) {
    addSprite(unitSprite(kWhite));
    frame();
    EXPECT_EQ(px(64, 32), kBlack);
    EXPECT_EQ(renderer->stats().cameras, 0);
}

TEST_F(CameraTest, ViewportsSplitTheScreen) {
    Camera* left = addCamera({0, 0}, 2, {1, 0, 0, 1});
    left->viewport = {0, 0, 0.5f, 1};
    Camera* right = addCamera({0, 0}, 2, {0, 0, 1, 1});
    // Viewport fractions count y from the bottom but pixels count from the top: y 0.5 to 1 becomes
    // rows 0..31, and x 0.5 to 1 becomes columns 64..127.
    right->viewport = {0.5f, 0.5f, 0.5f, 0.5f};  // the upper right quarter
    frame();
    EXPECT_EQ(px(0, 0), kRed);
    EXPECT_EQ(px(63, 63), kRed);
    EXPECT_EQ(px(64, 0), kBlue);
    EXPECT_EQ(px(127, 31), kBlue);
    EXPECT_EQ(px(64, 32), kBlack);  // no camera covers the lower right
    EXPECT_EQ(px(127, 63), kBlack);
}

TEST_F(CameraTest, DrawingStaysInsideTheViewport) {
    Camera* c = addCamera();
    c->viewport = {0, 0, 0.5f, 1};  // 64x64 pixels: world (0, 0) at pixel (32, 32)
    SpriteRenderer* s = addSprite(unitSprite(kWhite));
    // 8 units at 16 pixels is 128 pixels around column 32, so the sprite would reach from -32 to
    // 96 if the viewport did not cut it.
    s->transform().setLocalScale({8, 1, 1});  // wider than the viewport
    frame();
    EXPECT_EQ(px(0, 32), kWhite);
    EXPECT_EQ(px(63, 32), kWhite);
    EXPECT_EQ(px(64, 32), kBlack);
}

TEST_F(CameraTest, HigherDepthDrawsOnTopAndDisabledCamerasDoNot) {
    Camera* a = addCamera({0, 0}, 2, {1, 0, 0, 1});
    Camera* b = addCamera({0, 0}, 2, {0, 0, 1, 1});
    // Both cameras clear the whole screen, so the pixel shows whichever drew last. Only this depth
    // changes; the other camera keeps its default.
    a->depth = 10;
    frame();
    EXPECT_EQ(px(10, 10), kRed);
    a->depth = -1;
    frame();
    EXPECT_EQ(px(10, 10), kBlue);
    b->setEnabled(false);
    frame();
    EXPECT_EQ(px(10, 10), kRed);
}

TEST_F(CameraTest, ShrinkingViewportToNothingStopsTheCamera) {
    Camera* c = addCamera({0, 0}, 2, {1, 0, 0, 1});
    for (float w : {0.0f, -0.2f}) {
        c->viewport = {0, 0, w, 1};
        frame();
        EXPECT_EQ(px(0, 0), kBlack);
        // The camera is still enabled, so the count covers cameras that really drew, not those
        // that exist.
        EXPECT_EQ(renderer->stats().cameras, 0);
    }
}

// A camera that only clears, under one that draws a backdrop: the clear may be left out only
// where the backdrop hides every pixel. Each case first shows a backdrop that hides it all
// (blue), then changes it; what the clear (red) should show through must be red again, not
// left over from the frame before.
TEST_F(CameraTest, AClearIsLeftOutOnlyUnderABackdropThatHidesAllOfIt) {
    struct Case {
        const char* name;
        void (*change)(SpriteRenderer&);
        int x, y;
        Argb expected;
    };
    const Case cases[] = {
        {"still opaque and over all", [](SpriteRenderer&) {}, 0, 0, kBlue},
        {"a clear texel",
         [](SpriteRenderer& s) {
             // The backdrop starts at pixel (-16, -8) with 8 pixels a texel: column (64 + 16) / 8
             // = 10, row (32 + 8) / 8 = 5. The texture is edited in place after a frame has used
             // it, so an opacity remembered from that frame would be out of date.
             s.sprite()->texture()->setPixel(10, 5, 0);  // under pixel (64, 32)
         },
         64, 32, kRed},
        {"moved off a corner",
         [](SpriteRenderer& s) {
             // 1.5 units is 24 pixels, which takes the left edge from -16 to 8 and uncovers
             // columns 0..7.
             s.transform().setLocalPosition({1.5f, 0, 0});
         },
         0, 32, kRed},
        {"faded",
         [](SpriteRenderer& s) {
             // Half alpha rounds to 128 of 255, leaving 127 parts of the red clear under 128 of
             // blue.
             s.color = {1, 1, 1, 0.5f};
         },
         64, 32, packArgb(127, 0, 128)},
        {"turned",
         [](SpriteRenderer& s) {
             // In the turned backdrop's own axes the view's corner (-4, 2) lies near (-2.5, 3.7),
             // beyond the half height of 2.5.
             s.transform().setLocalEulerAngles({0, 0, 30});
         },
         0, 0, kRed},
    };
    Camera* below = addCamera({0, 0}, 2, {1, 0, 0, 1});
    below->depth = -1;
    // An empty mask leaves this camera nothing to do but its red clear.
    below->cullingMask = 0;
    Camera* above = addCamera();
    above->clearBackground = false;
    for (const Case& c : cases) {
        // 20x10 texels at 2 a unit: 10x5 units, 160x80 pixels over the 128x64 view.
        SpriteRenderer* backdrop =
            addSprite(Sprite::fromTexture(solid(20, 10, kBlue), {0, 0, 20, 10}, 2));
        frame();
        ASSERT_EQ(px(0, 0), kBlue) << c.name;
        c.change(*backdrop);
        frame();
        EXPECT_EQ(px(c.x, c.y), c.expected) << c.name;
        // Each change stays on its backdrop, so it must go before the next case or it could still
        // cover the pixel being checked.
        rt.destroyNow(&backdrop->gameObject());
    }
}

TEST_F(CameraTest, CullingMaskChoosesLayers) {
    Camera* c = addCamera();
    SpriteRenderer* s = addSprite(unitSprite(kWhite));
    s->gameObject().setLayer(8);
    c->cullingMask = ~(1u << 8);
    frame();
    EXPECT_EQ(px(64, 32), kBlack);
    c->cullingMask ^= 1u << 8;  // the toggle the layered switch does
    frame();
    EXPECT_EQ(px(64, 32), kWhite);
    EXPECT_TRUE(c->drawsLayer(8));
    // By now all mask bits 0..31 are set, yet layer 32 has no bit and must answer false; shifting
    // a 32-bit 1 that far would be undefined.
    EXPECT_FALSE(c->drawsLayer(32));
}

TEST_F(CameraTest, CameraPositionMovesTheView) {
    addCamera({3, 1});
    addSprite(unitSprite(kWhite), {3, 1, 0});
    frame();
    // If the camera's own position were ignored, the sprite would sit around pixel (112, 16)
    // instead.
    EXPECT_EQ(px(64, 32), kWhite);
    EXPECT_EQ(px(50, 32), kBlack);
}

TEST_F(CameraTest, ScreenAndWorldConvertBothWays) {
    Camera* c = addCamera({10, 5});
    c->viewport = {0.5f, 0, 0.5f, 1};  // pixels 64..127, centre (96, 32), 16 px per unit
    struct Case {
        Vec2 screen, world;
    };
    // For example, (64, 64) is 32 pixels left of and 32 below the centre, so 2 units each way: (10
    // - 2, 5 - 2). Row 64 is one past the last, so conversion does not clamp to the screen.
    const Case cases[] = {
        {{96, 32}, {10, 5}}, {{112, 32}, {11, 5}}, {{96, 0}, {10, 7}}, {{64, 64}, {8, 3}}};
    for (const Case& k : cases) {
        const Vec2 w = c->screenToWorld(k.screen);
        EXPECT_NEAR(w.x, k.world.x, 1e-4f);
        EXPECT_NEAR(w.y, k.world.y, 1e-4f);
        const Vec2 s = c->worldToScreen(k.world);
        EXPECT_NEAR(s.x, k.screen.x, 1e-3f);
        EXPECT_NEAR(s.y, k.screen.y, 1e-3f);
    }
    const CameraView v = c->view();
    EXPECT_EQ(v.viewport, (PixelRect{64, 0, 64, 64}));
    EXPECT_FLOAT_EQ(v.halfExtents.x, 2);
    EXPECT_FLOAT_EQ(v.halfExtents.y, 2);
}

TEST_F(CameraTest, OverlayDrawersRunAfterCamerasByOrder) {
    addCamera({0, 0}, 2, {1, 0, 0, 1});
    std::vector<int> calls;
    // The drawer with the higher order is added first, so the result cannot come from the order of
    // adding.
    renderer->addOverlayDrawer(
        [&](Renderer& r) {
            calls.push_back(2);
            r.fillRect({0, 0, 10, 10}, {0, 0, 1, 1});
        },
        5);
    const int first = renderer->addOverlayDrawer(
        [&](Renderer& r) {
            calls.push_back(1);
            r.fillRect({0, 0, 20, 20}, {0, 1, 0, 1});
        },
        -1);
    frame();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_EQ(px(5, 5), kBlue);     // order 5 over order -1
    EXPECT_EQ(px(15, 15), kGreen);  // over the camera's background
    EXPECT_EQ(px(30, 30), kRed);
    renderer->removeOverlayDrawer(first);
    calls.clear();
    frame();
    EXPECT_EQ(calls, (std::vector<int>{2}));
}

TEST_F(CameraTest, ADrawerMayRemoveItselfWhileDrawing) {
    int id = 0, calls = 0;
    // The id is captured by reference because it is known only once this call returns. The drawer
    // list changes while it is being walked, and the running callable removes itself.
    id = renderer->addOverlayDrawer([&](Renderer& r) {
        ++calls;
        r.removeOverlayDrawer(id);
        r.addOverlayDrawer([&](Renderer&) { calls += 10; });
    });
    frame();
    frame();
    // The first frame adds 1 and the second 10. A total of 21 would mean the new drawer had
    // already run in the frame that added it.
    EXPECT_EQ(calls, 11);
}

TEST_F(CameraTest, LowLevelDrawingClipsFlipsAndBlends) {
    auto tex = texture(2, 1, {kRed, kGreen});
    renderer->addOverlayDrawer([&](Renderer& r) {
        r.drawTexture(*tex, {0, 0, 20, 10});
        DrawOptions flipped;
        flipped.flipX = true;
        // The clip is in screen pixels and keeps columns 30..34; unclipped, the green half would
        // reach column 39.
        flipped.clip = PixelRect{30, 0, 5, 10};
        r.drawTexture(*tex, {30, 0, 20, 10}, flipped);
        DrawOptions half;
        half.tint = {1, 1, 1, 0.5f};
        r.drawTexture(*tex, PixelRect{1, 0, 1, 1}, {60, 0, 10, 10}, half);
        // A negative alpha must count as fully clear; wrapped into a byte it would come out nearly
        // opaque.
        r.fillRect({80, 0, 10, 10}, {1, 1, 1, -0.01f});
    });
    frame();
    EXPECT_EQ(px(0, 0), kRed);
    EXPECT_EQ(px(19, 9), kGreen);
    EXPECT_EQ(px(30, 0), kGreen);  // flipped: green first
    EXPECT_EQ(px(35, 0), kBlack);  // clipped away
    EXPECT_NEAR(argbG(px(65, 5)), 128, 1);
    EXPECT_EQ(px(85, 5), kBlack);
}

TEST(Letterbox, KeepsTheFrameShapeCentred) {
    struct Case {
        int ow, oh;
        PixelRect expected;
    };
    // The smaller of the two ratios sets the scale. For 800x800 that is 800 / 1920, giving a
    // height of 450 and bars of (800 - 450) / 2 = 175.
    const Case cases[] = {{1920, 1080, {0, 0, 1920, 1080}},
                          {1920, 1200, {0, 60, 1920, 1080}},   // taller: bars above and below
                          {2560, 1080, {320, 0, 1920, 1080}},  // wider: bars left and right
                          {960, 540, {0, 0, 960, 540}},
                          {800, 800, {0, 175, 800, 450}}};
    for (const Case& c : cases)
        EXPECT_EQ(Renderer::fitInside(c.ow, c.oh, 1920, 1080), c.expected) << c.ow << "x" << c.oh;
}

TEST(RendererCreation, RejectsImpossibleSizes) {
    testing_support::TestRuntime t;
    std::string error;
    EXPECT_FALSE(Renderer::create(t.rt, Renderer::Options{0, 100}, error));
    EXPECT_NE(error.find("out of range"), std::string::npos) << error;
}

TEST(RendererCreation, WindowAndHeadlessDrawTheSamePixels) {
    // The final 0 keeps a value that is already set.
    setenv("SDL_VIDEODRIVER", "dummy", 0);  // CTest sets it; a bare run of the binary may not
    auto draw = [](bool window) {
        testing_support::TestRuntime t;
        std::string error;
        Renderer::Options o{64, 32};
        o.window = window;
        o.vsync = false;
        auto owned = Renderer::create(t.rt, o, error);
        EXPECT_TRUE(owned) << error;
        // EXPECT_TRUE does not stop the lambda, so a failed creation returns no pixels and the
        // checks at the end fail.
        if (!owned) return std::vector<Argb>{};
        Renderer& r = t.rt.addService(std::move(owned));
        EXPECT_EQ(r.windowed(), window);
        GameObject* cam = t.rt.createObject("Camera");
        cam->addComponent<Camera>()->backgroundColor = {0.2f, 0.4f, 0.6f, 1};
        GameObject* s = t.rt.createObject("S");
        // Half a turn about y and the fade below bring mirroring and blending into the comparison.
        s->transform.setLocalEulerAngles({0, 180, 0});
        auto* sr = s->addComponent<SpriteRenderer>();
        sr->setSprite(Sprite::fromTexture(texture(2, 1, {kRed, kGreen}), {0, 0, 2, 1}, 1));
        sr->color = {1, 1, 1, 0.7f};
        t.frames(1);
        if (window) {
            EXPECT_EQ(r.windowToScreen({10, 20}), (Vec2{10, 20}));
        }
        return r.captureScreen()->pixels();
    };
    const auto headless = draw(false);
    const auto windowed = draw(true);
    // Checked first, since two empty results would compare equal.
    ASSERT_EQ(headless.size(), 64u * 32u);
    EXPECT_EQ(headless, windowed);
}

}  // namespace

namespace {

TEST_F(CameraTest, HugeOrBrokenPlacementsAreSafe) {
    addCamera();
    SpriteRenderer* s = addSprite(unitSprite(kWhite));
    // About 1.6e13 pixels wide, which no 32-bit int can hold, so the size has to be limited before
    // it becomes pixel coordinates.
    s->transform().setLocalScale({1e12f, 1e12f, 1});  // far larger than the screen
    frame();
    EXPECT_EQ(px(0, 0), kWhite);
    EXPECT_EQ(px(127, 63), kWhite);
    s->transform().setLocalPosition({std::nanf(""), 0, 0});
    frame();
    EXPECT_EQ(px(64, 32), kBlack);
    renderer->addOverlayDrawer([](Renderer& r) {
        r.fillRect({0, 0, INFINITY, 10}, {1, 1, 1, 1});
        // Huge but finite, this spans the screen and is drawn clipped, while the infinite width
        // above draws nothing.
        r.fillRect({-1e30f, 20, 2e30f, 10}, {1, 0, 0, 1});
    });
    frame();
    EXPECT_EQ(px(5, 5), kBlack);
    EXPECT_EQ(px(5, 25), kRed);
}

}  // namespace
