// Overlap queries and ray casts: the layer mask is the filter, disabled colliders and inactive
// objects never count, triggers count unless the settings say otherwise.
#include <gtest/gtest.h>

#include "physics_test_support.h"

using namespace physics_test;

namespace {
// Only slots 3 and 4 get names here. The tests put boxes on layers by number but build masks by
// name, so the two have to be changed together.
PhysicsSettings groundSettings(bool queriesHitTriggers = true) {
    PhysicsSettings s;
    s.layerNames[3] = "Ground";
    s.layerNames[4] = "Water";
    s.queriesHitTriggers = queriesHitTriggers;
    return s;
}
}  // namespace

TEST(Queries, OverlapCircleHonoursTheLayerMask) {
    World w(groundSettings());
    // Both boxes fill the same space, with their top at y = -0.5 + 0.5 = 0, so only the mask can
    // decide which one is hit. Ground has to be created first, because the case with both layers
    // expects the earlier collider.
    GameObject* ground = w.box("Ground", {0, -0.5f}, {10, 1}, false, false, 3);
    GameObject* water = w.box("Water", {0, -0.5f}, {10, 1}, false, false, 4);
    const auto& physics = w.physics;
    struct Case {
        const char* what;
        std::uint32_t mask;
        GameObject* expected;
    } cases[] = {
        {"ground only", physics.layerMask("Ground"), ground},
        {"water only", physics.layerMask("Water"), water},
        {"both: the earlier collider", physics.layerMask("Water", "Ground"), ground},
        {"an empty mask", 0, nullptr},
        {"other layers", physics.layerMask("Default"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The centre is 0.2 above the surface and the radius is 0.3, so the circle dips 0.1 into
        // both boxes.
        Collider2D* hit = w.physics.overlapCircle({0, 0.2f}, 0.3f, c.mask);
        EXPECT_EQ(hit ? &hit->gameObject() : nullptr, c.expected);
    }
    // Just out of reach (the circle ends above the floor's surface).
    EXPECT_EQ(w.physics.overlapCircle({0, 0.4f}, 0.3f), nullptr);
    std::vector<Collider2D*> all;
    // The return value is the number of hits and the colliders land in the vector. Comparing whole
    // vectors also pins their order, ground before water.
    EXPECT_EQ(w.physics.overlapCircleAll({0, 0}, 0.3f, PhysicsWorld::kAllLayers, all), 2);
    EXPECT_EQ(all, (std::vector<Collider2D*>{ground->getComponent<Collider2D>(),
                                             water->getComponent<Collider2D>()}));
    LogCapture log;
    // The unknown name adds no bit and logs an error, while the known name still counts, leaving 1
    // << 3 = 8.
    EXPECT_EQ(w.physics.layerMask("Ground", "Lava"), 1u << 3);
    EXPECT_TRUE(log.contains("there is no physics layer named \"Lava\"", LogLevel::Error));
}

// No step runs anywhere in this test, so each change has to show in the very next query.
TEST(Queries, DisabledCollidersAndInactiveObjectsNeverCount) {
    World w;
    GameObject* a = w.box("A", {0, 0}, {1, 1});
    auto* box = a->getComponent<BoxCollider2D>();
    // Without this first hit, the null results below could pass for a box that was never found at
    // all.
    ASSERT_EQ(w.physics.overlapCircle({0, 0}, 0.1f), box);
    box->setEnabled(false);
    EXPECT_EQ(w.physics.overlapCircle({0, 0}, 0.1f), nullptr);
    box->setEnabled(true);
    EXPECT_EQ(w.physics.overlapCircle({0, 0}, 0.1f), box);
    a->setActive(false);
    EXPECT_EQ(w.physics.overlapCircle({0, 0}, 0.1f), nullptr);
    a->setActive(true);
    EXPECT_EQ(w.physics.overlapCircle({0, 0}, 0.1f), box);
    // A collider enabled in the same frame counts at once, before any step.
    GameObject* b = w.object("B", {5, 0});
    auto* circle = add<CircleCollider2D>(b);
    EXPECT_EQ(w.physics.overlapCircle({5, 0}, 0.1f), circle);
    w.t.rt.destroyNow(b);
    EXPECT_EQ(w.physics.overlapCircle({5, 0}, 0.1f), nullptr);
}

TEST(Queries, TriggersCountUnlessTheSettingsSayOtherwise) {
    for (bool hitTriggers : {true, false}) {
        SCOPED_TRACE(hitTriggers ? "queries hit triggers" : "queries skip triggers");
        World w(groundSettings(hitTriggers));
        GameObject* zone = w.box("Zone", {0, 0}, {2, 2}, false, true);
        EXPECT_EQ(w.physics.overlapCircle({0, 0}, 0.1f) != nullptr, hitTriggers);
        // The zone spans x from -1 to 1, so a ray from -5 meets it after 4 of its 10 units.
        EXPECT_EQ(static_cast<bool>(w.physics.raycast({-5, 0}, {1, 0}, 10)), hitTriggers);
        zone->getComponent<BoxCollider2D>()->setIsTrigger(false);
        // A solid collider must be found under either setting. The query comes after a step, so
        // this does not require the switch from trigger to solid to show at once.
        w.steps(1);
        EXPECT_NE(w.physics.overlapCircle({0, 0}, 0.1f), nullptr);
    }
}

TEST(Queries, RaycastFindsTheNearestColliderOnTheMask) {
    World w(groundSettings());
    GameObject* near = w.box("Near", {3, 0}, {1, 1}, false, false, 4);
    GameObject* far = w.box("Far", {6, 0}, {1, 1}, false, false, 3);
    // The direction has length 2 on purpose. The near box starts at x = 3 - 0.5 = 2.5 and the
    // distance must still read 2.5, not 1.25, so it is measured in world units whatever the length
    // of the direction.
    RaycastHit2D hit = w.physics.raycast({0, 0}, {2, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit.collider->gameObject(), near);
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3);
    EXPECT_NEAR(hit.point.x, 2.5f, 1e-3);
    EXPECT_NEAR(hit.normal.x, -1, 1e-4);
    // The near box is on layer 4, so the masked ray passes through it and reaches the far one.
    hit = w.physics.raycast({0, 0}, {1, 0}, 20, w.physics.layerMask("Ground"));
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit.collider->gameObject(), far);
    EXPECT_FALSE(w.physics.raycast({0, 0}, {1, 0}, 2));   // too short
    EXPECT_FALSE(w.physics.raycast({0, 0}, {0, 0}, 20));  // no direction
    EXPECT_FALSE(w.physics.raycast({0, 0}, {0, 1}, 20));  // nothing that way
}
