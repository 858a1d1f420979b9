#include <gtest/gtest.h>

#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/ui/mask.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_test_world.h"

namespace ui_test {
namespace {

/// A 192x108 frame: a tenth of the reference resolution, so one canvas unit is 0.1 pixel and
/// the canvas centre is pixel (96, 54).
struct DrawWorld : World {
    Renderer* renderer;
    DrawWorld() : World({1920, 1080}, RESOLUTE_SOURCE_DIR "/content") {
        std::string error;
        auto r = Renderer::create(t.rt, Renderer::Options{192, 108}, error);
        EXPECT_TRUE(r) << error;
        renderer = &t.rt.addService(std::move(r));
    }
    Argb px(int x, int y) { return renderer->pixelAt(x, y); }
    int countLit(int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += (px(x, y) & 0xFFFFFF) != 0;
        return n;
    }
};

const Argb kBlack = packArgb(0, 0, 0);

TEST(UiDrawing, ImagesFillTheirRectanglesInHierarchyOrderOverTheCameras) {
    DrawWorld w;
    Image* red = w.image("Red", {0, 0}, {400, 200});
    red->color = {1, 0, 0, 1};
    Image* green = w.image("Green", {300, 0}, {400, 200});
    green->sprite = Sprite::fromTexture(
        std::make_shared<Texture>(2, 2, std::vector<Argb>(4, packArgb(0, 255, 0))));
    w.t.frames(1);
    EXPECT_EQ(w.ui->screenSize(), Vec2(192, 108));  // the renderer's frame is the screen
    EXPECT_EQ(w.px(80, 54), packArgb(255, 0, 0));
    EXPECT_EQ(w.px(110, 54), packArgb(0, 255, 0));  // the later sibling draws on top
    EXPECT_EQ(w.px(96, 40), kBlack);                // above both
    red->color.a = 0;                               // invisible colours draw nothing
    green->gameObject().setActive(false);
    w.t.frames(1);
    EXPECT_EQ(w.px(80, 54), kBlack);
    EXPECT_EQ(w.px(110, 54), kBlack);
}

TEST(UiDrawing, MasksClipTheirChildrenToTheInsetRectangle) {
    DrawWorld w;
    RectTransform* maskRect = w.rect("Wipe", {.5f, .5f}, {.5f, .5f}, {0, 0}, {800, 400});
    auto* mask = addRegistered<Mask>(maskRect->gameObject(), "Mask");
    mask->insets = {0, 0, 400, 0};  // the right half is cut away: pixels 56..96 remain
    w.image("Picture", {0, 0}, {800, 400}, &maskRect->gameObject())->color = {0, 0, 1, 1};
    w.t.frames(1);
    EXPECT_EQ(w.px(60, 54), packArgb(0, 0, 255));
    EXPECT_EQ(w.px(94, 54), packArgb(0, 0, 255));
    EXPECT_EQ(w.px(98, 54), kBlack);
    EXPECT_EQ(w.px(130, 54), kBlack);
    mask->insets.right = 800;  // crossed edges: nothing shows
    w.t.frames(1);
    EXPECT_EQ(w.px(60, 54), kBlack);
}

TEST(UiDrawing, TextIsDrawnInItsColourWithinItsRectangle) {
    DrawWorld w;
    RectTransform* r = w.rect("Label", {0, 0}, {0, 0}, {0, 0}, {900, 500}, {0, 0});  // 90x50 px
    auto* label = addRegistered<Text>(r->gameObject(), "Text");
    label->text = "HI";
    label->fontSize = 300;  // 30 pixels
    label->color = {1, 1, 0, 1};
    label->alignment = TextAlignment::LowerLeft;
    w.t.frames(1);
    // Lower-left of the window: rows 58..108, columns 0..90.
    int lit = w.countLit(0, 58, 90, 108);
    EXPECT_GT(lit, 50);
    EXPECT_EQ(w.countLit(90, 0, 192, 108) + w.countLit(0, 0, 90, 58), 0);
    bool yellowOnly = true;
    for (int y = 58; y < 108; ++y)
        for (int x = 0; x < 90; ++x) yellowOnly = yellowOnly && argbB(w.px(x, y)) == 0;
    EXPECT_TRUE(yellowOnly);
    // Upper-right alignment moves the letters to the other corner of the rectangle.
    label->alignment = TextAlignment::UpperRight;
    w.t.frames(1);
    EXPECT_GT(w.countLit(45, 58, 90, 80), 0);
    EXPECT_EQ(w.countLit(0, 85, 40, 108), 0);
}

TEST(UiDrawing, AMissingFontIsReportedOnceAndDrawsNothing) {
    DrawWorld w;
    RectTransform* r = w.rect("Label", {.5f, .5f}, {.5f, .5f}, {0, 0}, {900, 500});
    auto* label = addRegistered<Text>(r->gameObject(), "Text");
    label->text = "HI";
    label->font = "fonts/none.json";
    LogCapture log;
    w.t.frames(3);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(log.contains("fonts/none.json", LogLevel::Error));
    EXPECT_EQ(w.countLit(0, 0, 192, 108), 0);
}

}  // namespace
}  // namespace ui_test
