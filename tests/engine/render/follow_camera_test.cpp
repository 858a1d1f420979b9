// The follow camera: damping towards the target, and a view that stays inside a confining
// polygon whose cache the game replaces.
#include "engine/render/follow_camera.h"

#include "render_test_support.h"

using namespace render_test;

namespace {

// An L: a floor 0..20 x 0..6 and a shaft 0..8 x 0..20 (counter-clockwise).
const std::vector<Vec2> kL = {{0, 0}, {20, 0}, {20, 6}, {8, 6}, {8, 20}, {0, 20}};

bool inside(Vec2 lo, Vec2 hi, Vec2 boxLo, Vec2 boxHi) {
    constexpr float e = 1e-3f;
    return lo.x >= boxLo.x - e && lo.y >= boxLo.y - e && hi.x <= boxHi.x + e && hi.y <= boxHi.y + e;
}

struct FollowTest : RenderTest {
    Camera* camera = nullptr;
    FollowCamera* follow = nullptr;
    GameObject* player = nullptr;
    void SetUp() override {
        RenderTest::SetUp();
        camera = addCamera();  // a view of 8 x 4 units
        follow = camera->gameObject().addComponent<FollowCamera>();
        player = rt.createObject("Player");
        follow->target = player;
        follow->damping = {0, 0};
    }
    Vec2 cameraAt() { return camera->transform().position().xy(); }
    // The view lies inside the L: in the floor or in the shaft (an axis-aligned box inside
    // the L cannot reach into both arms without covering the notch).
    bool viewInsideL() {
        const CameraView v = camera->view();
        return inside(v.worldMin(), v.worldMax(), {0, 0}, {20, 6}) ||
               inside(v.worldMin(), v.worldMax(), {0, 0}, {8, 20});
    }
};

TEST_F(FollowTest, FollowsTheTargetWithoutAShape) {
    player->transform.setLocalPosition({30, -7, 0});
    frame();
    EXPECT_EQ(cameraAt(), (Vec2{30, -7}));
    EXPECT_FLOAT_EQ(camera->transform().position().z, -10);  // the camera keeps its depth
}

TEST_F(FollowTest, DampingClosesTheGapOverTime) {
    follow->damping = {0.5f, 0};
    frame();  // the first frame snaps to the target
    player->transform.setLocalPosition({10, 4, 0});
    frame();
    const Vec2 p = cameraAt();
    EXPECT_GT(p.x, 0);
    EXPECT_LT(p.x, 1);  // 1 - e^(-1/30) of the way
    EXPECT_FLOAT_EQ(p.y, 4);
    for (int i = 0; i < 600; ++i) frame();
    EXPECT_NEAR(cameraAt().x, 10, 1e-3f);
}

TEST_F(FollowTest, ViewStaysInsideThePolygon) {
    follow->setBoundingShape(kL);
    follow->invalidateCache();
    struct Case {
        const char* what;
        Vec2 target, expected;
    };
    const Case cases[] = {
        {"free inside the floor", {10, 3}, {10, 3}},
        {"past the floor's right end", {40, 3}, {16, 3}},
        {"below the floor", {10, -30}, {10, 2}},
        {"above the shaft", {4, 50}, {4, 18}},
        {"left of everything", {-30, 10}, {4, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->transform.setLocalPosition({c.target.x, c.target.y, 0});
        frame();
        EXPECT_TRUE(viewInsideL());
        EXPECT_NEAR(cameraAt().x, c.expected.x, 1e-2f);
        EXPECT_NEAR(cameraAt().y, c.expected.y, 1e-2f);
    }
}

TEST_F(FollowTest, ViewSlidesAlongTheEdgesOnAWalk) {
    follow->setBoundingShape(kL);
    follow->invalidateCache();
    follow->damping = {0.2f, 0.2f};
    // A walk along the floor, into the notch, up and around.
    for (int i = 0; i <= 240; ++i) {
        const float t = i / 240.0f;
        player->transform.setLocalPosition({-5 + 30 * t, 12 * std::sin(t * 6.283f) + 3, 0});
        frame();
        ASSERT_TRUE(viewInsideL())
            << "frame " << i << " at " << cameraAt().x << "," << cameraAt().y;
    }
}

TEST_F(FollowTest, AViewLargerThanTheShapeIsCentredOnIt) {
    follow->setBoundingShape({{0, 0}, {6, 0}, {6, 30}, {0, 30}});  // narrower than the view
    follow->invalidateCache();
    player->transform.setLocalPosition({50, 10, 0});
    frame();
    EXPECT_NEAR(cameraAt().x, 3, 1e-4f);
    EXPECT_NEAR(cameraAt().y, 10, 1e-4f);
}

TEST_F(FollowTest, ANewShapeTakesEffectWhenTheCacheIsDiscarded) {
    follow->setBoundingShape({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    player->transform.setLocalPosition({30, 5, 0});
    frame();
    EXPECT_NEAR(cameraAt().x, 6, 1e-2f);
    follow->setBoundingShape({{0, 0}, {40, 0}, {40, 10}, {0, 10}});
    frame();
    EXPECT_NEAR(cameraAt().x, 6, 1e-2f);  // the cached shape still holds
    follow->invalidateCache();
    frame();
    EXPECT_NEAR(cameraAt().x, 30, 1e-2f);
}

TEST_F(FollowTest, ADestroyedTargetIsLetGo) {
    player->transform.setLocalPosition({5, 5, 0});
    frame();
    rt.destroy(player);
    frame();
    frame();
    EXPECT_EQ(follow->target, nullptr);
    EXPECT_EQ(cameraAt(), (Vec2{5, 5}));
}

}  // namespace
