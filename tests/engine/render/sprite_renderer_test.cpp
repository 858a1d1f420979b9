// Sprites on screen: exact nearest-neighbour pixels, pivots, scale and mirroring, the alpha
// rule at and beyond the ends of a fade, and the drawing order.
#include "render_test_support.h"

using namespace render_test;

namespace {

// 2x2 texels: red, green / blue, white. At 2 pixels per unit the sprite is 1x1 world unit,
// so 16x16 screen pixels with 8x8 pixels per texel.
std::shared_ptr<Sprite> quad(Vec2 pivot = {0.5f, 0.5f}) {
    return Sprite::fromTexture(texture(2, 2, {kRed, kGreen, kBlue, kWhite}), {0, 0, 2, 2}, 2,
                               pivot);
}

struct SpriteTest : RenderTest {
    void SetUp() override {
        RenderTest::SetUp();
        addCamera();
    }
};

TEST_F(SpriteTest, DrawsEachTexelAsASharpBlockAtItsPlace) {
    addSprite(quad());
    frame();
    // The sprite spans pixels 56..71 x 24..39; texel edges fall at x = 64 and y = 32.
    EXPECT_EQ(px(56, 24), kRed);
    EXPECT_EQ(px(63, 31), kRed);
    EXPECT_EQ(px(64, 31), kGreen);
    EXPECT_EQ(px(71, 24), kGreen);
    EXPECT_EQ(px(56, 32), kBlue);
    EXPECT_EQ(px(71, 39), kWhite);
    EXPECT_EQ(px(55, 24), kBlack);
    EXPECT_EQ(px(72, 39), kBlack);
    EXPECT_EQ(px(56, 40), kBlack);
}

TEST_F(SpriteTest, PlacementFollowsTransformAndPivot) {
    struct Case {
        const char* what;
        Vec2 pivot;
        Vec3 position, scale, rotation;
        bool flipX, flipY;
        PixelRect box;  // where the sprite lands
        Argb topLeft;   // the colour of its top-left texel on screen
    };
    const Case cases[] = {
        {"moved", {0.5f, 0.5f}, {1, -1, 0}, {1, 1, 1}, {}, false, false, {72, 40, 16, 16}, kRed},
        {"bottom-left pivot",
         {0, 0},
         {0, 0, 0},
         {1, 1, 1},
         {},
         false,
         false,
         {64, 16, 16, 16},
         kRed},
        {"scaled", {0.5f, 0.5f}, {0, 0, 0}, {2, 2, 1}, {}, false, false, {48, 16, 32, 32}, kRed},
        {"turned about y faces left",
         {0.5f, 0.5f},
         {},
         {1, 1, 1},
         {0, 180, 0},
         false,
         false,
         {56, 24, 16, 16},
         kGreen},
        {"negative x scale",
         {0.5f, 0.5f},
         {},
         {-1, 1, 1},
         {},
         false,
         false,
         {56, 24, 16, 16},
         kGreen},
        {"flipX", {0.5f, 0.5f}, {}, {1, 1, 1}, {}, true, false, {56, 24, 16, 16}, kGreen},
        {"flipY", {0.5f, 0.5f}, {}, {1, 1, 1}, {}, false, true, {56, 24, 16, 16}, kBlue},
        {"flipX undoes a mirror",
         {0.5f, 0.5f},
         {},
         {-1, 1, 1},
         {},
         true,
         false,
         {56, 24, 16, 16},
         kRed},
        // Mirroring turns about the pivot: a left-pivoted sprite then extends to the left.
        {"mirrored about its pivot",
         {0, 0},
         {},
         {1, 1, 1},
         {0, 180, 0},
         false,
         false,
         {48, 16, 16, 16},
         kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpriteRenderer* s = addSprite(quad(c.pivot), c.position);
        s->transform().setLocalScale(c.scale);
        s->transform().setLocalEulerAngles(c.rotation);
        s->setFlipX(c.flipX);
        s->setFlipY(c.flipY);
        frame();
        const PixelRect b = c.box;
        EXPECT_EQ(px(b.x, b.y), c.topLeft);
        EXPECT_NE(px(b.x + b.w - 1, b.y + b.h - 1), kBlack);
        EXPECT_EQ(px(b.x - 1, b.y), kBlack);
        EXPECT_EQ(px(b.x + b.w, b.y + b.h - 1), kBlack);
        EXPECT_EQ(px(b.x, b.y - 1), kBlack);
        EXPECT_EQ(px(b.x, b.y + b.h), kBlack);
        rt.destroyNow(&s->gameObject());
    }
}

TEST_F(SpriteTest, ChildSpritesUseTheWorldTransform) {
    GameObject* parent = rt.createObject("Parent");
    parent->transform.setLocalPosition({2, 0, 0});
    parent->transform.setLocalScale({2, 2, 1});
    addSprite(quad(), {0.5f, 0, 0}, parent);  // world (3, 0), 2x2 units
    frame();
    EXPECT_EQ(px(96, 16), kRed);  // 3 units right of centre, minus one unit of half size
    EXPECT_EQ(px(127, 47), kWhite);
    EXPECT_EQ(px(95, 16), kBlack);
}

TEST_F(SpriteTest, AlphaBeyondTheEndsOfAFadeDrawsNothingOrOpaque) {
    struct Case {
        float alpha;
        int red;  // the red channel over black
    };
    const Case cases[] = {{-0.1f, 0},        {-1.8e-7f, 0}, {0.0f, 0},   {0.5f, 128},
                          {1.0000001f, 255}, {1.0f, 255},   {2.0f, 255}, {0.04f, 10}};
    SpriteRenderer* s = addSprite(Sprite::fromTexture(solid(2, 2, kWhite), {0, 0, 2, 2}, 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        s->color = {1, 1, 1, c.alpha};
        frame();
        EXPECT_NEAR(argbR(px(64, 32)), c.red, 1);
        EXPECT_EQ(argbA(px(64, 32)), 255);  // the frame stays opaque
    }
}

TEST_F(SpriteTest, ColourModulatesThePicture) {
    SpriteRenderer* s = addSprite(Sprite::fromTexture(solid(2, 2, kWhite), {0, 0, 2, 2}, 2));
    s->color = {1, 0.5f, 0, 1};
    frame();
    EXPECT_EQ(argbR(px(64, 32)), 255);
    EXPECT_NEAR(argbG(px(64, 32)), 128, 1);
    EXPECT_EQ(argbB(px(64, 32)), 0);
}

TEST_F(SpriteTest, SortingOrderThenDepthThenSceneOrder) {
    struct Case {
        const char* what;
        int orderA, orderB;
        float zA, zB;
        Argb onTop;
    };
    const Case cases[] = {
        {"same order and z: later in the scene on top", 0, 0, 0, 0, kBlue},
        {"higher sorting order on top", 1, 0, 0, 0, kRed},
        {"order beats z", 0, 1, 0, 5, kBlue},
        {"nearer z on top", 0, 0, -1, 0, kRed},
        {"farther z below", 0, 0, 0, 3, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpriteRenderer* a =
            addSprite(Sprite::fromTexture(solid(2, 2, kRed), {0, 0, 2, 2}, 2), {0, 0, c.zA});
        SpriteRenderer* b =
            addSprite(Sprite::fromTexture(solid(2, 2, kBlue), {0, 0, 2, 2}, 2), {0, 0, c.zB});
        a->sortingOrder = c.orderA;
        b->sortingOrder = c.orderB;
        frame();
        EXPECT_EQ(px(64, 32), c.onTop);
        rt.destroyNow(&a->gameObject());
        rt.destroyNow(&b->gameObject());
    }
}

TEST_F(SpriteTest, InactiveDisabledOrEmptyRenderersDrawNothing) {
    SpriteRenderer* s = addSprite(quad());
    s->setEnabled(false);
    frame();
    EXPECT_EQ(px(60, 28), kBlack);
    s->setEnabled(true);
    s->gameObject().setActive(false);
    frame();
    EXPECT_EQ(px(60, 28), kBlack);
    s->gameObject().setActive(true);
    s->setSprite(nullptr);
    frame();
    EXPECT_EQ(px(60, 28), kBlack);
    EXPECT_EQ(renderer->stats().drawCalls, 0);
}

TEST_F(SpriteTest, SpritesOutsideTheViewAreNotDrawn) {
    addSprite(quad(), {20, 0, 0});
    addSprite(quad(), {0, 0, 0});
    frame();
    EXPECT_EQ(renderer->stats().renderables, 1);
}

TEST_F(SpriteTest, TurnedSpritesTurnAboutTheirPivot) {
    // A 2x1-unit bar pivoted at its left end, turned 90° counter-clockwise, points up.
    auto bar = Sprite::fromTexture(solid(4, 2, kWhite), {0, 0, 4, 2}, 2, {0, 0.5f});
    SpriteRenderer* s = addSprite(bar);
    s->transform().setLocalEulerAngles({0, 0, 90});
    frame();
    EXPECT_EQ(px(64, 2), kWhite);   // near the top end of the bar
    EXPECT_EQ(px(80, 32), kBlack);  // where it would lie unturned
}

}  // namespace
