// Polygon colliders: paths split into convex pieces, filled areas that sense bodies inside
// them, world-space paths for the camera confiner, and paths that cannot be filled.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/triangulate.h"
#include "physics_test_support.h"

using namespace physics_test;

namespace {
// Signed area by the shoelace formula: positive for counter-clockwise points, negative for
// clockwise ones. The modulo joins the last point to the first. For (0,0), (2,0), (2,2), (0,2) the
// terms are 0, 4, 4 and 0, which gives 8 / 2 = 4.
float area(const std::vector<Vec2>& p) {
    float a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec2 u = p[i], v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2;
}
}  // namespace

// Paths may come in either winding and with repeated or collinear points; the pieces must always
// come out convex in size and counter-clockwise in order. The L is a 3 x 1 bar with a 1 x 2 arm on
// top, so its area is 5.
TEST(ConvexPieces, SplitsPathsIntoConvexPiecesCoveringTheArea) {
    struct Case {
        const char* what;
        std::vector<Vec2> path;
        bool ok;
        std::size_t pieces;  // 0: more than one, count not fixed
        float area;
    } cases[] = {
        {"convex square, clockwise", {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, true, 1, 4},
        {"repeated and collinear points",
         {{0, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}},
         true,
         1,
         4},
        {"L shape", {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, true, 0, 5},
        {"convex but ten corners",
         [] {
             // A regular ten-sided polygon of radius 1, with corners 36 degrees apart. It is
             // convex already, but has more than the eight corners allowed for a piece, so it must
             // still be split. Its area is 5 * sin(36°), about 2.938926.
             std::vector<Vec2> p;
             for (int i = 0; i < 10; ++i)
                 p.push_back({std::cos(i * 0.6283185f), std::sin(i * 0.6283185f)});
             return p;
         }(),
         true, 0, 2.938926f},
        {"crosses itself", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, false, 0, 0},
        {"flat", {{0, 0}, {1, 0}, {2, 0}}, false, 0, 0},
        {"too few points", {{0, 0}, {1, 1}}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<Vec2>> pieces;
        ASSERT_EQ(convexPieces(c.path, 8, pieces), c.ok);
        if (!c.ok) {
            // A path that cannot be split must not leave some of its pieces in the output.
            EXPECT_TRUE(pieces.empty());
            continue;
        }
        if (c.pieces) {
            EXPECT_EQ(pieces.size(), c.pieces);
        } else {
            EXPECT_GT(pieces.size(), 1u);
        }
        float total = 0;
        // The signs matter for the sum as well: a clockwise piece would be subtracted from the
        // total, so each piece is checked for a positive area before the total is compared with
        // the whole path.
        for (auto& p : pieces) {
            EXPECT_LE(p.size(), 8u);
            EXPECT_GT(area(p), 0);  // counter-clockwise
            total += area(p);
        }
        EXPECT_NEAR(total, c.area, 1e-4);
    }
}

// The offset is added before the object's scale and position, so a local point (x, y) lands at (10
// + 2x, y + 1) here. The L's arm then covers x from 10 to 12 and y from 1 to 4.
TEST(PolygonCollider, FilledTriggerAreaSensesBodiesAndGivesWorldPaths) {
    std::vector<std::string> lines;  // outlives the world, which reports into it
    World w;
    GameObject* bounds = w.object("Bounds", {10, 0});
    bounds->transform.setLocalScale({2, 1, 1});
    auto* poly = add<PolygonCollider2D>(bounds, [](PolygonCollider2D& p) {
        p.setIsTrigger(true);
        p.setPoints({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}});  // an L
        p.setPaths({{{-4, 0}, {-3, 0}, {-3, 1}}});
        p.setOffset({0, 1});
    });
    ASSERT_EQ(poly->pathCount(), 2);
    const auto first = poly->path(0);
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(first[1], Vec2(16, 1));  // (3, 0) + offset, scaled by 2 in x, at x = 10
    // The added path comes after the one from setPoints: (-4, 0) becomes (10 - 8, 0 + 1). An index
    // past the last path gives an empty list.
    EXPECT_EQ(poly->path(1)[0], Vec2(2, 1));
    EXPECT_TRUE(poly->path(2).empty());
    // Inside the L's arm, outside its notch, inside the second path.
    EXPECT_EQ(w.physics.overlapCircle({11, 3.5f}, 0.05f), poly);
    // In local coordinates this is (2, 2.5), inside the box around the L but in its notch, so a
    // hit would mean that the shape was filled as its outer hull.
    EXPECT_EQ(w.physics.overlapCircle({14, 3.5f}, 0.05f), nullptr);
    EXPECT_EQ(w.physics.overlapCircle({2.5f, 1.2f}, 0.05f), poly);
    // A body standing wholly inside the area is sensed.
    GameObject* ball = w.object("Ball", {11, 3});
    // Without gravity the ball stays at (11, 3). With a radius of 0.3 it keeps clear of the L's
    // outline, so only a filled area can sense it.
    add<RigidBody2D>(ball, [](RigidBody2D& b) { b.gravityScale = 0; });
    add<CircleCollider2D>(ball, [](CircleCollider2D& c) { c.setRadius(0.3f); });
    journal(ball, lines);
    w.steps(2);
    // The comparison is exact: the L consists of several pieces, but the ball gets one line per
    // step for the whole collider, not one for each piece.
    EXPECT_EQ(lines, (std::vector<std::string>{"1 Ball trigger-enter Bounds",
                                               "2 Ball trigger-stay Bounds"}));
}

// A bad path costs only itself: the bow tie is reported and dropped, while the square in the
// second path still works. The log capture comes before the collider is added because the error is
// checked straight after that, without a step in between.
TEST(PolygonCollider, PathsThatCannotBeFilledAreReportedAndLeftOut) {
    World w;
    LogCapture log;
    GameObject* o = w.object("Bad", {0, 0});
    auto* poly = add<PolygonCollider2D>(o, [](PolygonCollider2D& p) {
        p.setPoints({{0, 0}, {2, 2}, {2, 0}, {0, 2}});   // a bow tie
        p.setPaths({{{5, 0}, {6, 0}, {6, 1}, {5, 1}}});  // fine
    });
    EXPECT_TRUE(log.contains("PolygonCollider2D on \"Bad\": path 0 is not a simple polygon",
                             LogLevel::Error));
    // This point lies in the right half of the bow tie, so it would be hit if any part of that
    // path had been filled.
    EXPECT_EQ(w.physics.overlapCircle({1.5f, 1}, 0.05f), nullptr);
    EXPECT_EQ(w.physics.overlapCircle({5.5f, 0.5f}, 0.05f), poly);
}

// Half a turn about y maps x to -x, which mirrors the shape in the plane and reverses its winding.
// The arm moves from x = 0.5 to x = -0.5 and the notch from 2.5 to -2.5.
TEST(PolygonCollider, ATurnedObjectKeepsItsShapeAndAChangedPathIsSplitAnew) {
    World w;
    GameObject* o = w.object("Wall", {0, 0});
    auto* poly = add<PolygonCollider2D>(o, [](PolygonCollider2D& p) {
        p.setPoints({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}});  // an L
    });
    EXPECT_EQ(w.physics.overlapCircle({0.5f, 2.5f}, 0.05f), poly);     // the arm
    EXPECT_EQ(w.physics.overlapCircle({2.5f, 2.5f}, 0.05f), nullptr);  // the notch
    // Turned about y, the L faces the other way.
    o->transform.setLocalEulerAngles({0, 180, 0});
    w.steps(1);
    EXPECT_EQ(w.physics.overlapCircle({-0.5f, 2.5f}, 0.05f), poly);
    EXPECT_EQ(w.physics.overlapCircle({-2.5f, 2.5f}, 0.05f), nullptr);
    // The place where the arm stood before the turn must be empty, so the old shape has been
    // replaced and not merely joined by the new one.
    EXPECT_EQ(w.physics.overlapCircle({0.5f, 2.5f}, 0.05f), nullptr);
    // New points: the notch is filled.
    poly->setPoints({{0, 0}, {3, 0}, {3, 3}, {0, 3}});
    w.steps(1);
    // The same point was in the notch a moment ago. The new 3 x 3 square is still seen turned, so
    // it covers x from -3 to 0.
    EXPECT_EQ(w.physics.overlapCircle({-2.5f, 2.5f}, 0.05f), poly);
}
