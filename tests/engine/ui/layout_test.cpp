/*
 * These tests pin down how a canvas scales to its screen and how anchors, pivot, anchored position
 * and size delta turn into places and sizes. A test builds its own World, adds rectangles under a
 * canvas, then compares positions in window pixels and sizes in canvas units. Layout runs either
 * through an explicit layout() call or as part of a frame. The later tests go the other way, from
 * a moved transform or a screen point back to rectangle values, and check that layout follows
 * changes made between frames.
 */
#include <gtest/gtest.h>

#include "tests/engine/ui/ui_test_world.h"

namespace ui_test {
namespace {

// The tolerance absorbs float rounding from scales such as 1200 / 1080, and the label tells which
// table row failed.
void expectNear(Vec2 got, Vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

TEST(CanvasScaling, ScaleFactorAndCanvasSizeFollowTheScreenAndTheMatch) {
    struct Case {
        Vec2 screen;
        // 0 follows the width ratio and 1 the height ratio, while values between blend them
        // geometrically. At 3840x1080 the ratios are 2 and 1, so a match of 0.5 gives sqrt(2) and
        // not the average 1.5.
        float match;
        float scale;
        Vec2 canvasSize;
    } cases[] = {
        {{1920, 1080}, 0, 1, {1920, 1080}},
        {{960, 540}, 0, 0.5f, {1920, 1080}},
        {{1600, 1200}, 0, 1600 / 1920.0f, {1920, 1440}},  // 4:3 keeps the width, grows taller
        {{1600, 1200}, 1, 1200 / 1080.0f, {1440, 1080}},  // or keeps the height, gets narrower
        {{2560, 1080}, 1, 1, {2560, 1080}},
        {{3840, 1080}, 0.5f, std::sqrt(2.0f), {3840 / std::sqrt(2.0f), 1080 / std::sqrt(2.0f)}},
    };
    for (const auto& c : cases) {
        World w(c.screen);
        w.canvas->matchWidthOrHeight = c.match;
        w.ui->layout();
        const std::string what = std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y) +
                                 " match " + std::to_string(c.match);
        EXPECT_NEAR(w.canvas->scaleFactor(), c.scale, 1e-4f) << what;
        // Canvas size is the screen divided by the scale, so 960x540 at 0.5 still measures
        // 1920x1080 units.
        expectNear(w.canvas->rectTransform().size(), c.canvasSize, what);
        // The canvas covers the screen: its world rect is the window in pixels.
        Rect r = w.canvas->rectTransform().worldRect();
        expectNear({r.x, r.y}, {0, 0}, what);
        expectNear(r.size(), c.screen, what);
    }
}

TEST(RectLayout, AnchorsPivotAndPositionPlaceRectanglesForEachScreen) {
    struct Case {
        const char* name;
        Vec2 screen;
        float match;
        // The size delta is added to the span between the anchors. With equal anchors it is the
        // size itself; in the stretched case the canvas is 1920x1440 units, and -40 on both axes
        // leaves 1880x1400.
        Vec2 anchorMin, anchorMax, pivot, pos, sizeDelta;
        // In the top-right case the canvas is 1440x1080 units, so its corner lies (720, 540) from
        // the centre. Adding (-10, -20) gives (710, 520), which is scaled by 1200 / 1080 and added
        // to the window centre (800, 600).
        Vec2 world;  // expected world position of the pivot (window pixels, y up)
        Vec2 size;   // expected size in canvas units
    } cases[] = {
        {"centre",
         {1920, 1080},
         0,
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {100, 50},
         {200, 100},
         {1060, 590},
         {200, 100}},
        {"centre at half size",
         {960, 540},
         0,
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {100, 50},
         {200, 100},
         {530, 295},
         {200, 100}},
        {"top-right corner, height match",
         {1600, 1200},
         1,
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -20},
         {100, 50},
         {800 + 710 * 1200 / 1080.0f, 600 + 520 * 1200 / 1080.0f},
         {100, 50}},
        {"stretched with a margin",
         {1600, 1200},
         0,
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {0, 0},
         {-40, -40},
         {800, 600},
         {1880, 1400}},
        {"full-width bar, left pivot",
         {2560, 1080},
         1,
         {0, .5f},
         {1, .5f},
         {0, .5f},
         {0, 0},
         {0, 80},
         {0, 540},
         {2560, 80}},
        {"bottom-left corner",
         {1280, 720},
         0,
         {0, 0},
         {0, 0},
         {0, 0},
         {30, 60},
         {300, 150},
         {20, 40},
         {300, 150}},
    };
    for (const auto& c : cases) {
        World w(c.screen);
        w.canvas->matchWidthOrHeight = c.match;
        RectTransform* r = w.rect("R", c.anchorMin, c.anchorMax, c.pos, c.sizeDelta, c.pivot);
        w.ui->layout();
        // Position scales with the screen but size does not: at half size the pivot moves to (530,
        // 295) while the rectangle stays 200x100 units.
        expectNear(r->position().xy(), c.world, c.name);
        expectNear(r->size(), c.size, c.name);
    }
}

TEST(RectLayout, ScreenRectIsInWindowPixelsWithYDown) {
    World w({1280, 720});
    RectTransform* r = w.rect("R", {0, 0}, {0, 0}, {30, 60}, {300, 150}, {0, 0});
    Rect s = r->screenRect();
    // The scale is 1280 / 1920, so the offset (30, 60) becomes (20, 40) and the size 200x100
    // pixels. With y down, the corner is the top edge: 720 less the 40 below the rectangle and its
    // height of 100.
    expectNear({s.x, s.y}, {20, 720 - 40 - 100}, "corner");
    expectNear(s.size(), {200, 100}, "size");
}

TEST(RectLayout, NestedRectanglesUseTheParentRectangleAndScale) {
    World w;
    RectTransform* parent = w.rect("Panel", {.5f, .5f}, {.5f, .5f}, {0, 0}, {400, 200}, {0, 0});
    // Anchored to the panel's lower-right corner at (400, 0), the mark sits at (350, 25) from the
    // panel's pivot.
    RectTransform* child =
        w.rect("Mark", {1, 0}, {1, 0}, {-50, 25}, {20, 10}, {.5f, .5f}, &parent->gameObject());
    // The parent's rect spans 0..400 x 0..200 from its pivot at the screen centre.
    expectNear(child->position().xy(), {960 + 350, 540 + 25}, "mark");
    // Scaling works about the parent's pivot, so the offset (350, 25) doubles to (700, 50) without
    // any change to the child's own values.
    parent->transform().setLocalScale({2, 2, 1});
    expectNear(child->position().xy(), {960 + 700, 540 + 50}, "scaled parent");
    Rect wr = child->worldRect();
    expectNear(wr.size(), {40, 20}, "scaled size");
    // A stretched child follows its parent's size.
    RectTransform* fill =
        w.rect("Fill", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}, &parent->gameObject());
    // The parent is still scaled by 2 here, yet size() stays in unscaled units: half of 400 by all
    // of 200.
    expectNear(fill->size(), {200, 200}, "half-width fill");
}

TEST(RectLayout, WorldPositionsCanBeCopiedBetweenRectanglesAndStick) {
    World w;
    RectTransform* mark = w.rect("16", {0, 0}, {0, 0}, {300, 100}, {40, 40});
    RectTransform* handle = w.rect("Handle", {.5f, .5f}, {.5f, .5f}, {0, -200}, {60, 60});
    Vec3 h = handle->position();
    handle->setPosition({mark->position().x, h.y, h.z});
    EXPECT_NEAR(handle->position().x, 300, 1e-3f);
    EXPECT_NEAR(handle->position().y, h.y, 1e-3f);
    // setPosition() writes the move back into the anchored position at once, before any frame
    // runs.
    EXPECT_NEAR(handle->anchoredPosition.x, 300 - 960, 1e-3f);  // relative to the centre anchor
    w.t.frames(2);
    EXPECT_NEAR(handle->position().x, 300, 1e-3f);
}

TEST(RectLayout, ADirectMoveOfTheTransformBecomesTheAnchoredPosition) {
    World w;
    RectTransform* r = w.rect("R", {1, .5f}, {1, .5f}, {-100, 0}, {50, 50});
    // This first layout puts the rectangle at (1820, 540), so the move below is a change made
    // after it has been placed.
    w.ui->layout();
    r->transform().setPosition({1500, 700, 0});
    // This layout must adopt the moved transform rather than restore the old place. Measured from
    // the anchor at (1920, 540), the new offset is (-420, 160).
    w.ui->layout();
    EXPECT_NEAR(r->position().x, 1500, 1e-3f);
    EXPECT_NEAR(r->anchoredPosition.x, 1500 - 1920, 1e-3f);
    EXPECT_NEAR(r->anchoredPosition.y, 700 - 540, 1e-3f);
}

TEST(RectLayout, AnchoredElementsKeepTheirDistanceToTheEdgeWhenTheScreenChanges) {
    World w({1920, 1080});
    // Matching the height keeps the scale at 1 on both screens, so 100 units stay 100 pixels.
    // Matching the width would scale by 2560 / 1920 and make the gap about 133 pixels.
    w.canvas->matchWidthOrHeight = 1;
    RectTransform* r = w.rect("Right", {1, .5f}, {1, .5f}, {-100, 0}, {50, 50});
    w.t.frames(1);
    EXPECT_NEAR(r->position().x, 1820, 1e-3f);
    w.ui->setScreenSize({2560, 1080});
    w.t.frames(1);
    EXPECT_NEAR(r->position().x, 2460, 1e-3f);
    EXPECT_NEAR(r->anchoredPosition.x, -100, 1e-3f);
    EXPECT_NEAR(w.canvas->rectTransform().rect().width, 2560, 1e-3f);
}

TEST(RectLayout, ScreenPointsBecomeWorldPointsOnTheRectanglesPlane) {
    World w({1280, 720});
    RectTransform* r = w.rect("R", {.5f, .5f}, {.5f, .5f}, {0, 0}, {10, 10});
    // Only z changes, which moves the rectangle's plane to depth 3; the converted point must take
    // that depth.
    Vec3 at = r->transform().localPosition();
    at.z = 3;
    r->transform().setLocalPosition(at);
    Vec3 p;
    ASSERT_TRUE(UISystem::screenToWorldPointInRectangle(*r, {100, 200}, nullptr, p));
    EXPECT_EQ(p, Vec3(100, 520, 3));
    // The way back drops the depth and flips y again: 720 - 520 = 200.
    EXPECT_EQ(w.ui->worldToScreenPoint(p), Vec2(100, 200));
    // A rectangle outside any canvas has no screen plane.
    GameObject* loose = w.t.rt.createObject("Loose");
    auto* lr = addRegistered<RectTransform>(*loose, "RectTransform");
    EXPECT_FALSE(UISystem::screenToWorldPointInRectangle(*lr, {1, 1}, nullptr, p));
}

// The canvases are gathered again only when the graph changes: one made, switched off and on,
// or destroyed between frames is laid out, or left, from the next frame on.
TEST(CanvasGathering, ACanvasAddedSwitchedOrDestroyedBetweenFramesIsTakenInAtOnce) {
    World w;
    // Frames run first so that the canvases have already been gathered when the new one appears.
    w.t.frames(2);
    auto* late = addRegistered<Canvas>(*w.t.rt.createObject("Late"), "Canvas");
    RectTransform* corner =
        w.rect("Corner", {1, 1}, {1, 1}, {0, 0}, {10, 10}, {1, 1}, &late->gameObject());
    w.image("Badge", {0, 0}, {200, 200}, &late->gameObject());
    w.t.frames(1);
    expectNear(corner->transform().position().xy(), {1920, 1080}, "added");
    EXPECT_EQ(w.ui->raycast({960, 540})->name, "Badge");

    late->gameObject().setActive(false);
    // The screen shrinks while the canvas is off, so a corner still at (1920, 1080) proves that
    // layout skipped it, and (960, 540) later proves that it was taken in again.
    w.ui->setScreenSize({960, 540});
    w.t.frames(1);
    expectNear(corner->transform().position().xy(), {1920, 1080}, "switched off: left alone");
    EXPECT_EQ(w.ui->raycast({480, 270}), nullptr);
    late->gameObject().setActive(true);
    w.t.frames(1);
    expectNear(corner->transform().position().xy(), {960, 540}, "switched on again");
    EXPECT_EQ(w.ui->raycast({480, 270})->name, "Badge");

    w.t.rt.destroyNow(&late->gameObject());
    w.t.frames(2);
    EXPECT_EQ(w.ui->raycast({480, 270}), nullptr);
}

}  // namespace
}  // namespace ui_test
