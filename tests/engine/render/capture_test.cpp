// Reading the frame back: capture requests at the end of the frame, a capture taken by a
// task waiting for the end of the frame, sprites made from it, and PNG screenshots.
#include <fstream>

#include "render_test_support.h"

using namespace render_test;

namespace {

// Moves its object during the frame, then captures the screen once the frame is drawn.
struct Capturer : Component {
    std::shared_ptr<Texture> captured;
    Task run() {
        transform().setLocalPosition({1, 0, 0});
        co_await EndOfFrame{};
        captured = runtime().service<Renderer>()->captureScreen();
    }
};

struct CaptureTest : RenderTest {
    SpriteRenderer* sprite = nullptr;
    void SetUp() override {
        RenderTest::SetUp();
        addCamera({0, 0}, 2, {0, 0, 1, 1});
        sprite = addSprite(
            Sprite::fromTexture(texture(2, 2, {kRed, kGreen, kWhite, kWhite}), {0, 0, 2, 2}, 2));
    }
};

TEST_F(CaptureTest, RequestedCaptureHoldsTheDrawnFrame) {
    std::shared_ptr<Texture> got;
    int calls = 0;
    renderer->requestCapture([&](std::shared_ptr<Texture> t) {
        got = std::move(t);
        ++calls;
    });
    frame();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->width(), kWidth);
    EXPECT_EQ(got->height(), kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) ASSERT_EQ(got->pixel(x, y), px(x, y)) << x << "," << y;
    EXPECT_EQ(got->pixel(56, 24), kRed);
    frame();
    EXPECT_EQ(calls, 1);  // one request, one capture
}

TEST_F(CaptureTest, AnEndOfFrameTaskCapturesThatFrame) {
    auto* c = sprite->gameObject().addComponent<Capturer>();
    c->startTask(c->run());  // moves the sprite one unit right in this frame
    EXPECT_FALSE(c->captured);
    frame();
    ASSERT_TRUE(c->captured);
    EXPECT_EQ(c->captured->pixel(72, 24), kRed);
    EXPECT_EQ(c->captured->pixel(56, 24), kBlue);  // the background where it was
}

TEST_F(CaptureTest, SpriteOfTheCaptureShowsItAndIsFreedWhenUnused) {
    std::weak_ptr<Texture> watch;
    int overlay = 0;
    {
        std::shared_ptr<Texture> shot;
        renderer->requestCapture([&](std::shared_ptr<Texture> t) { shot = std::move(t); });
        frame();
        watch = shot;
        auto s = Sprite::fromTexture(shot, {0, 0, shot->width(), shot->height()}, 16, {0.5f, 0.5f});
        EXPECT_EQ(s->rect(), (PixelRect{0, 0, kWidth, kHeight}));
        EXPECT_FLOAT_EQ(s->worldSize().x, kWidth / 16.0f);
        // Draw it full screen over a scene that changed: the old picture shows.
        sprite->color = {1, 1, 1, 0};
        overlay = renderer->addOverlayDrawer([s](Renderer& r) {
            r.drawSprite(*s, {0, 0, float(kWidth), float(kHeight)});
        });
        frame();
        EXPECT_EQ(px(56, 24), kRed);
    }
    EXPECT_FALSE(watch.expired());  // the overlay still holds the sprite
    renderer->removeOverlayDrawer(overlay);
    EXPECT_TRUE(watch.expired());
}

TEST_F(CaptureTest, ScreenshotRoundTripsThroughPng) {
    testing_support::TempDir dir;
    std::string error;
    EXPECT_FALSE(renderer->saveScreenshot(dir.path() / "early.png", error));
    EXPECT_NE(error.find("no frame has been drawn"), std::string::npos) << error;
    frame();
    const auto file = dir.path() / "shot.png";
    ASSERT_TRUE(renderer->saveScreenshot(file, error)) << error;
    auto back = Texture::loadPng(file, error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->width(), kWidth);
    ASSERT_EQ(back->height(), kHeight);
    EXPECT_EQ(back->pixels(), renderer->captureScreen()->pixels());

    EXPECT_FALSE(renderer->saveScreenshot(dir.path() / "missing" / "dir" / "x.png", error));
    EXPECT_NE(error.find("x.png"), std::string::npos) << error;
}

}  // namespace
