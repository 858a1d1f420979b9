// The background's parallax drift inside its box, and the camera bounds handed to the follow
// camera.
#include <gtest/gtest.h>

#include "BackGroundMove.h"
#include "SwitchBounds.h"
#include "engine/core/log.h"
#include "engine/physics/polygon_collider.h"
#include "engine/render/follow_camera.h"
#include "game/flow/flow_world.h"

using flow_test::FlowWorld;

namespace {

/// A background at (0, 0) in the box (-10, -5) .. (10, 5), drifting 2 units a second.
struct DriftWorld : FlowWorld {
    explicit DriftWorld(engine::Vec3 start = {0, 0, 0}) {
        player = rt.createObject("Player");
        engine::GameObject* up = rt.createObject("UpRight");
        up->transform.setLocalPosition({10, 5, 0});
        engine::GameObject* down = rt.createObject("DownLeft");
        down->transform.setLocalPosition({-10, -5, 0});
        background = rt.createObject("Background");
        // The object stays inactive until its fields are set, so the component does not start with
        // null corners or a null player.
        background->setActive(false);
        background->transform.setLocalPosition(start);
        drift = add<BackGroundMove>(*background, "BackGroundMove");
        drift->UpRightTransform = up;
        drift->DownLeftTransform = down;
        drift->Player = player;
        drift->MoveRatio = 2;
        background->setActive(true);
        // This frame passes with the player at the origin, so a step made by a test afterwards
        // falls between two frames.
        frames(1);
    }
    engine::Vec3 at() const { return background->transform.position(); }
    engine::GameObject* player = nullptr;
    engine::GameObject* background = nullptr;
    BackGroundMove* drift = nullptr;
};

// At 2 units a second the background drifts 2 / 60, about 0.0333 units, in one such frame.
constexpr float kFrame = 1.0f / 60;

// Steps of 0.01 and 3 give the same drift, so only the direction of the player's step counts, not
// its length. A step of 0.000005 on both axes counts as standing still.
TEST(BackGroundMove, DriftsAFixedDistanceOnlyWhenThePlayerMovesWhateverItsSpeed) {
    struct Case {
        const char* what;
        engine::Vec3 playerStep;
        engine::Vec3 expected;
    };
    const Case cases[] = {
        {"still", {0, 0, 0}, {0, 0, 0}},
        {"tiny move", {0.000005f, 0.000005f, 0}, {0, 0, 0}},
        {"slowly right", {0.01f, 0, 0}, {2 * kFrame, 0, 0}},
        {"fast right", {3, 0, 0}, {2 * kFrame, 0, 0}},
        {"down", {0, -1, 0}, {0, -2 * kFrame, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DriftWorld w;
        w.player->transform.setLocalPosition(w.player->transform.localPosition() + c.playerStep);
        w.frames(1);
        EXPECT_NEAR(w.at().x, c.expected.x, 1e-6);
        EXPECT_NEAR(w.at().y, c.expected.y, 1e-6);
    }
}

// The first frame only clamps, although the player moved in it; the second drifts from the clamped
// place. In the second case (-15, -8) lands on the corner (-10, -5), then a step right takes x to
// about -9.967. The z of 1 shows that clamping leaves depth alone.
TEST(BackGroundMove, OutsideTheBoxItDoesNotDriftAndIsClampedOntoTheNearestEdges) {
    struct Case {
        engine::Vec3 outside, clamped, step, along;
    };
    const Case cases[] = {
        {{15, 0, 1}, {10, 0, 1}, {0, 1, 0}, {10, 2 * kFrame, 1}},
        {{-15, -8, 1}, {-10, -5, 1}, {1, 0, 0}, {-10 + 2 * kFrame, -5, 1}},
        {{3, 9, 1}, {3, 5, 1}, {-1, 0, 0}, {3 - 2 * kFrame, 5, 1}},
    };
    for (const Case& c : cases) {
        DriftWorld w;
        w.background->transform.setLocalPosition(c.outside);
        w.player->transform.setLocalPosition(c.step);
        w.frames(1);
        // The comparison is exact, so a drift added in the clamping frame would fail: the first
        // case would end at y 0.0333 instead of 0.
        EXPECT_EQ(w.at(), c.clamped);
        // On an edge counts as inside (the checks are inclusive): it drifts along it.
        w.player->transform.setLocalPosition(c.step * 2);
        w.frames(1);
        EXPECT_NEAR(w.at().x, c.along.x, 1e-5);
        EXPECT_NEAR(w.at().y, c.along.y, 1e-5);
    }
}

// The time scale is zero before the player moves, so a step of 4 that would otherwise start a
// drift must leave the background exactly in place.
TEST(BackGroundMove, ThePauseStopsTheDrift) {
    DriftWorld w;
    w.rt.time().setTimeScale(0);
    w.player->transform.setLocalPosition({4, 0, 0});
    w.frames(1);
    EXPECT_EQ(w.at(), (engine::Vec3{0, 0, 0}));
}

TEST(SwitchBounds, HandsTheBoundsPolygonInWorldPointsToTheFollowCamera) {
    FlowWorld w;
    engine::GameObject* bounds = w.rt.createObject("Bounds");
    bounds->tag = "Bounds";
    bounds->transform.setLocalPosition({100, 50, 0});
    auto* polygon = w.add<engine::PolygonCollider2D>(*bounds, "PolygonCollider2D");
    polygon->setPoints({{0, 0}, {40, 0}, {40, 20}, {0, 20}});
    engine::GameObject* cam = w.rt.createObject("Player Camera");
    auto* follow = w.add<engine::FollowCamera>(*cam, "FollowCamera");
    // A triangle is put in first, so the final check shows that the old shape is replaced and not
    // kept or extended. The points are offset by the object's position: (40, 20) becomes (140,
    // 70).
    follow->boundingShape = {{-1, -1}, {1, -1}, {0, 1}};
    w.add<SwitchBounds>(*cam, "SwitchBounds");
    w.frames(1);
    EXPECT_EQ(follow->boundingShape,
              (std::vector<engine::Vec2>{{100, 50}, {140, 50}, {140, 70}, {100, 70}}));
}

TEST(SwitchBounds, ALevelWithoutBoundsIsReported) {
    FlowWorld w;
    engine::LogCapture log;
    w.add<engine::FollowCamera>(*w.rt.createObject("Player Camera"), "FollowCamera");
    w.add<SwitchBounds>(*w.rt.find("Player Camera"), "SwitchBounds");
    w.frames(1);
    EXPECT_TRUE(log.contains("tagged \"Bounds\"", engine::LogLevel::Error));
}

}  // namespace
