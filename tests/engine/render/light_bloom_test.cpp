// Lights and bloom: global and point 2D lights, the scene light's scale, and the glow that a
// bloom volume adds around bright pixels.
#include "engine/render/bloom.h"
#include "engine/render/light.h"
#include "render_test_support.h"

using namespace render_test;

namespace {

// The one-texel picture at 0.1 pixels per unit is 10 x 10 units, enough to cover the 8 x 4 view,
// so a pixel differs from another only by the light reaching it.
struct LightTest : RenderTest {
    void SetUp() override {
        RenderTest::SetUp();
        addCamera();
        // A picture of (200, 100, 50) over the whole view.
        SpriteRenderer* s =
            addSprite(Sprite::fromTexture(solid(1, 1, packArgb(200, 100, 50)), {0, 0, 1, 1}, 0.1f));
        s->sortingOrder = -1;
    }
    Light2D* addLight(Light2D::Type type, float intensity, Vec2 at = {},
                      Color color = {1, 1, 1, 1}) {
        GameObject* o = rt.createObject("Light");
        o->transform.setLocalPosition({at.x, at.y, 0});
        auto* l = o->addComponent<Light2D>();
        l->type = type;
        l->intensity = intensity;
        l->color = color;
        return l;
    }
    // The tolerance of 1 absorbs rounding: a quarter of 50 is 12.5, which may land on 12 or 13.
    void expectRgb(Argb p, int r, int g, int b) {
        EXPECT_NEAR(argbR(p), r, 1);
        EXPECT_NEAR(argbG(p), g, 1);
        EXPECT_NEAR(argbB(p), b, 1);
    }
};

TEST_F(LightTest, WithoutLightsThePictureIsUnlit) {
    frame();
    expectRgb(px(10, 10), 200, 100, 50);
}

TEST_F(LightTest, GlobalIntensityDarkensAndBrightens) {
    Light2D* l = addLight(Light2D::Type::Global, 1);
    struct Case {
        float intensity;
        int r, g, b;
    };
    // Each channel is multiplied by the intensity and capped at 255: at 2, red would be 400 and
    // saturates, while 100 and 50 double to 200 and 100.
    const Case cases[] = {{1, 200, 100, 50}, {0.5f, 100, 50, 25}, {2, 255, 200, 100}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        l->intensity = c.intensity;
        frame();
        expectRgb(px(10, 10), c.r, c.g, c.b);
    }
    // The light's colour scales each channel separately: 200 x 1, 100 x 0.5, 50 x 0.
    l->color = {1, 0.5f, 0, 1};
    l->intensity = 1;
    frame();
    expectRgb(px(10, 10), 200, 50, 0);
    // A disabled light counts as no light at all, so the picture returns to its unlit colours
    // instead of going black.
    l->setEnabled(false);
    frame();
    expectRgb(px(10, 10), 200, 100, 50);
}

TEST_F(LightTest, SceneLightScalesTheLitPicture) {
    addLight(Light2D::Type::Global, 0.5f);
    GameObject* o = rt.createObject("Sun");
    auto* sun = o->addComponent<SceneLight>();
    // The two intensities multiply: 0.5 x 2 gives the original colours, and 0.5 x 0.5 below leaves
    // a quarter.
    sun->intensity = 2;
    frame();
    expectRgb(px(10, 10), 200, 100, 50);
    sun->intensity = 0.5f;
    frame();
    expectRgb(px(10, 10), 50, 25, 12);
}

TEST_F(LightTest, PointLightsFadeWithDistance) {
    Light2D* l = addLight(Light2D::Type::Point, 1, {0, 0});
    // At 16 pixels per unit the light reaches 32 pixels from (64, 32) and is at full strength
    // within 8.
    l->radius = 2;
    l->innerRadius = 0.5f;
    frame();
    expectRgb(px(64, 32), 200, 100, 50);     // within the inner radius
    // Only bounds are checked here, so the shape of the falloff between the two radii stays free.
    const int mid = argbR(px(64 + 20, 32));  // 1.25 units away
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 200);
    expectRgb(px(64 + 40, 32), 0, 0, 0);  // beyond the radius, and no ambient light
    addLight(Light2D::Type::Global, 0.25f);
    frame();
    expectRgb(px(64 + 40, 32), 50, 25, 12);
    EXPECT_GT(argbR(px(64 + 20, 32)), mid);  // lights add up
}

struct BloomTest : RenderTest {
    BloomVolume* volume = nullptr;
    void SetUp() override {
        RenderTest::SetUp();
        addCamera();
        // A white square of 1 unit (16 pixels) in the middle of a dark grey picture.
        SpriteRenderer* back =
            addSprite(Sprite::fromTexture(solid(1, 1, packArgb(40, 40, 40)), {0, 0, 1, 1}, 0.1f));
        // The backdrop must sort below the white square, which keeps the default order.
        back->sortingOrder = -1;
        addSprite(Sprite::fromTexture(solid(2, 2, kWhite), {0, 0, 2, 2}, 2));
        volume = rt.createObject("Volume")->addComponent<BloomVolume>();
    }
};

TEST_F(BloomTest, IntensityMakesBrightPixelsGlow) {
    volume->intensity = 0;
    frame();
    const Argb nearOff = px(64 + 12, 32), farOff = px(2, 2);
    EXPECT_EQ(argbR(nearOff), 40);
    // Starting from the backdrop's 40 makes even the weakest intensity prove a visible glow; each
    // later one must exceed the one before.
    int last = 40;
    for (float intensity : {0.5f, 1.0f, 2.0f}) {
        volume->intensity = intensity;
        frame();
        const int glow = argbR(px(64 + 12, 32));  // 4 pixels outside the square
        EXPECT_GT(glow, last) << intensity;
        last = glow;
        EXPECT_EQ(px(2, 2), farOff);  // far from anything bright
        EXPECT_EQ(px(64, 32), kWhite);
    }
}

TEST_F(BloomTest, NothingAboveTheThresholdNoGlow) {
    // White has brightness 1, which does not exceed a threshold of 1.
    volume->threshold = 1;
    frame();
    EXPECT_EQ(argbR(px(64 + 12, 32)), 40);
    // With the threshold back below white, only the disabled volume can keep the glow away.
    volume->threshold = 0.8f;
    volume->setEnabled(false);
    frame();
    EXPECT_EQ(argbR(px(64 + 12, 32)), 40);
}

}  // namespace
