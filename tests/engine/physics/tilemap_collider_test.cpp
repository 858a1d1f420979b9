// The tilemap collider: bodies rest on and slide across floors of many tiles without snagging,
// the edges push outwards whatever the grid's mirroring, changed tiles rebuild the collider,
// a trigger tilemap senses bodies inside it.
#include <gtest/gtest.h>

#include "physics_test_support.h"

using namespace physics_test;

namespace {
// A floor one tile thick along the bottom of a 60-wide grid, with the top at y = 0.
GameObject* floorMap(World& w, Vec2 at = {-10, -1}, bool trigger = false) {
    GameObject* map = w.object("Tilemap", at);
    add<TileGrid>(map, [](TileGrid& g) { g.rows = {std::string(60, '#')}; });
    add<TilemapCollider2D>(map, [&](TilemapCollider2D& c) { c.setIsTrigger(trigger); });
    return map;
}
}  // namespace

TEST(TilemapCollider, BodiesRestAndSlideAcrossTileSeamsAtConstantHeightAndSpeed) {
    struct Case {
        const char* shape;
        float speed;
    } cases[] = {{"box", 5}, {"box", 1}, {"box", 12}, {"capsule", 5}, {"circle", 8.3f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shape) + " at " + std::to_string(c.speed));
        World w;
        floorMap(w);
        GameObject* p = w.object("Player", {0.3f, 1});
        auto* rb = add<RigidBody2D>(p, [](RigidBody2D& b) { b.fixedRotation = true; });
        // Frictionless, as a player's collider is: the written speed is the speed it runs at.
        Collider2D* body;
        if (std::string(c.shape) == "box")
            body = add<BoxCollider2D>(p, [](BoxCollider2D& b) { b.setSize({0.8f, 0.8f}); });
        else if (std::string(c.shape) == "capsule")
            body = add<CapsuleCollider2D>(p, [](CapsuleCollider2D& b) { b.setSize({0.6f, 1.2f}); });
        else
            body = add<CircleCollider2D>(p, [](CircleCollider2D& b) { b.setRadius(0.4f); });
        body->setFriction(0);
        w.steps(60);  // drop and settle
        const float restY = p->transform.position().y;
        EXPECT_LT(restY, 1.0f);
        EXPECT_GT(restY, 0.3f);
        // Run as the player does: the horizontal velocity written every step, across 30 seams.
        float lastX = p->transform.position().x;
        for (int i = 0; i < 150; ++i) {
            rb->setVelocity({c.speed, rb->velocity().y});
            w.steps(1);
            const Vec3 at = p->transform.position();
            ASSERT_NEAR(at.y, restY, 2e-3) << "step " << i << " at x " << at.x;
            ASSERT_NEAR((at.x - lastX) / World::kStep, c.speed, 1e-2) << "step " << i;
            lastX = at.x;
        }
    }
}

TEST(TilemapCollider, EdgesPushOutwardsWhateverTheGridsMirroring) {
    struct Case {
        const char* what;
        Vec3 euler, scale;
        Vec2 cell;
    } cases[] = {
        {"plain", {0, 0, 0}, {1, 1, 1}, {1, 1}},
        {"turned 180 about y", {0, 180, 0}, {1, 1, 1}, {1, 1}},
        {"negative x scale", {0, 0, 0}, {-1, 1, 1}, {1, 1}},
        {"negative cell width", {0, 0, 0}, {1, 1, 1}, {-1, 1}},
        {"half-size cells", {0, 0, 0}, {1, 1, 1}, {0.5f, 0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        GameObject* map = w.object("Tilemap", {0, -1});
        map->transform.setLocalEulerAngles(c.euler);
        map->transform.setLocalScale(c.scale);
        // A floor with a pillar: bodies land on the floor and on the pillar's top.
        add<TileGrid>(map, [&](TileGrid& g) {
            g.rows = {"....##....", "....##....", "##########"};
            g.cell = c.cell;
            g.origin = {-5 * c.cell.x, 0};
        });
        add<TilemapCollider2D>(map);
        const float cellH = c.cell.y;
        GameObject* onFloor = w.box("OnFloor", {3.5f * std::fabs(c.cell.x), 4}, {0.4f, 0.4f}, true);
        GameObject* onPillar = w.box("OnPillar", {0, 4}, {0.4f, 0.4f}, true);
        w.steps(100);
        EXPECT_NEAR(onFloor->transform.position().y, -1 + cellH + 0.2f, 0.02f);
        EXPECT_NEAR(onPillar->transform.position().y, -1 + 3 * cellH + 0.2f, 0.02f);
    }
}

TEST(TilemapCollider, ChangedTilesRebuildTheCollider) {
    std::vector<std::string> lines;  // outlives the world, which reports into it
    World w;
    GameObject* map = w.object("Tilemap", {0, -1});
    auto* grid = add<TileGrid>(map, [](TileGrid& g) { g.rows = {"#####"}; });
    add<TilemapCollider2D>(map);
    GameObject* crate = w.box("Crate", {2.5f, 0.5f}, {0.5f, 0.5f}, true);
    journal(crate, lines);
    w.steps(20);
    EXPECT_NEAR(crate->transform.position().y, 0.25f, 0.02f);
    EXPECT_EQ(countOf(lines, "enter Tilemap"), 1);
    grid->set(1, 0, false);
    grid->set(2, 0, false);
    grid->set(3, 0, false);  // a hole under the crate
    w.steps(30);
    EXPECT_LT(crate->transform.position().y, -1.5f);
    EXPECT_EQ(countOf(lines, "exit Tilemap"), 1);
}

TEST(TilemapCollider, AMovedTilemapTakesItsCellsAlongAndSeesLaterChanges) {
    World w;
    GameObject* map = w.object("Tilemap", {0, -1});
    auto* grid = add<TileGrid>(map, [](TileGrid& g) { g.rows = {"#####"}; });
    auto* collider = add<TilemapCollider2D>(map);
    w.steps(1);
    auto solidAt = [&](float x) { return w.physics.overlapCircle({x, 0}, 0.1f) == collider; };
    map->transform.setLocalPosition({10, 0, 0});
    w.steps(1);
    EXPECT_TRUE(solidAt(10.5f) && solidAt(12.5f) && solidAt(14.5f));
    EXPECT_FALSE(solidAt(2.5f));
    // A cell cleared together with a move: the new place has the hole.
    grid->set(2, 0, false);
    map->transform.setLocalPosition({20, 0, 0});
    w.steps(1);
    EXPECT_TRUE(solidAt(21.5f) && solidAt(23.5f));
    EXPECT_FALSE(solidAt(22.5f));
    EXPECT_FALSE(solidAt(12.5f));
}

TEST(TilemapCollider, TriggerTilemapSensesBodiesInsideIt) {
    std::vector<std::string> lines;  // outlives the world, which reports into it
    World w;
    floorMap(w, {-10, -1}, true);
    GameObject* ball = w.object("Ball", {0, -0.5f});
    add<RigidBody2D>(ball, [](RigidBody2D& b) { b.gravityScale = 0; });
    add<CircleCollider2D>(ball, [](CircleCollider2D& c) { c.setRadius(0.2f); });  // wholly inside
    journal(ball, lines);
    w.steps(3);
    EXPECT_EQ(lines, (std::vector<std::string>{"1 Ball trigger-enter Tilemap",
                                               "2 Ball trigger-stay Tilemap",
                                               "3 Ball trigger-stay Tilemap"}));
    EXPECT_NE(w.physics.overlapCircle({5, -0.5f}, 0.1f), nullptr);
}

TEST(TilemapCollider, WithoutATilemapItReportsAnError) {
    World w;
    LogCapture log;
    GameObject* o = w.object("Lonely", {0, 0});
    add<TilemapCollider2D>(o);
    EXPECT_TRUE(log.contains("TilemapCollider2D on \"Lonely\" needs a tilemap on the same object",
                             LogLevel::Error));
    w.steps(2);
    EXPECT_EQ(log.count(LogLevel::Error), 1);  // once, not every step
}
