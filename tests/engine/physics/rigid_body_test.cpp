// Bodies in the physics world: motion under gravity, velocity and forces per body type,
// transforms written back, teleports by code, colliders attached to the nearest body, and
// mirrored or scaled objects carrying their colliders along.
#include <gtest/gtest.h>

#include "physics_test_support.h"

using namespace physics_test;

TEST(RigidBody, FallsUnderGravityByTheIntegratedDistance) {
    World w;
    GameObject* o = w.object("Ball", {0, 10});
    auto* rb = add<RigidBody2D>(o);
    const int n = 50;
    w.steps(n);
    // Box2D integrates velocity first, then position: after n steps of h the body has fallen
    // g h² n (n + 1) / 2 and moves at g h n.
    const float h = World::kStep, g = -9.81f;
    EXPECT_NEAR(o->transform.position().y, 10 + g * h * h * n * (n + 1) / 2, 1e-3);
    EXPECT_NEAR(rb->velocity().y, g * h * n, 1e-4);
    EXPECT_FLOAT_EQ(o->transform.position().x, 0);
}

TEST(RigidBody, MotionFollowsTypeGravityScaleDragAndForces) {
    struct Case {
        const char* what;
        BodyType type;
        float gravityScale, drag, mass;
        Vec2 velocity, force;
        Vec2 expectedVelocity;  // after 10 steps of 0.02 s
    } cases[] = {
        {"dynamic, no gravity, keeps its velocity", BodyType::Dynamic, 0, 0, 1, {3, 1}, {}, {3, 1}},
        {"half gravity", BodyType::Dynamic, 0.5f, 0, 1, {}, {}, {0, -9.81f * 0.5f * 0.2f}},
        {"force over mass", BodyType::Dynamic, 0, 0, 4, {}, {8, 0}, {8.0f / 4 * 0.2f, 0}},
        {"drag slows",
         BodyType::Dynamic,
         0,
         5,
         1,
         {2, 0},
         {},
         {2 * std::pow(1 / (1 + 0.02f * 5), 10.0f), 0}},
        {"kinematic ignores gravity and forces",
         BodyType::Kinematic,
         1,
         0,
         1,
         {1, 2},
         {50, 50},
         {1, 2}},
        {"static never moves", BodyType::Static, 1, 0, 1, {1, 2}, {}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        GameObject* o = w.object("Body", {0, 0});
        auto* rb = add<RigidBody2D>(o, [&](RigidBody2D& b) {
            b.bodyType = c.type;
            b.gravityScale = c.gravityScale;
            b.linearDrag = c.drag;
            b.mass = c.mass;
        });
        add<BoxCollider2D>(o);
        rb->setVelocity(c.velocity);
        for (int i = 0; i < 10; ++i) {
            rb->addForce(c.force);  // continuous: applies to the coming step only
            w.steps(1);
        }
        EXPECT_NEAR(rb->velocity().x, c.expectedVelocity.x, 1e-4);
        EXPECT_NEAR(rb->velocity().y, c.expectedVelocity.y, 1e-4);
        if (c.type == BodyType::Static) {
            EXPECT_EQ(o->transform.position(), Vec3(0, 0, 0));
        }
    }
}

TEST(RigidBody, FieldChangesFromCodeApplyAtTheNextStep) {
    World w;
    GameObject* o = w.object("Body", {0, 0});
    auto* rb = add<RigidBody2D>(o);
    w.steps(5);
    EXPECT_LT(rb->velocity().y, 0);
    rb->gravityScale = 0;
    rb->setVelocity({0, 0});
    w.steps(5);
    EXPECT_EQ(rb->velocity(), Vec2(0, 0));
    rb->simulated = false;  // out of the simulation: velocity writes do not move it
    const Vec3 at = o->transform.position();
    rb->setVelocity({5, 0});
    w.steps(5);
    EXPECT_EQ(o->transform.position(), at);
    rb->bodyType = BodyType::Kinematic;
    rb->simulated = true;
    rb->setVelocity({5, 0});
    w.steps(10);
    EXPECT_NEAR(o->transform.position().x, at.x + 5 * 10 * World::kStep, 1e-4);
}

TEST(RigidBody, TransformSetByCodeTeleportsTheBody) {
    World w;
    w.box("Floor", {0, -0.5f}, {100, 1});
    GameObject* p = w.box("Player", {0, 0.5f}, {1, 1}, true);
    auto* rb = p->getComponent<RigidBody2D>();
    rb->gravityScale = 0;
    rb->setVelocity({2, 0});
    w.steps(1);
    // A warp gate sets the position of the player's transform, all three coordinates.
    p->transform.setPosition({40, 7, 3});
    w.steps(1);
    EXPECT_NEAR(p->transform.position().x, 40 + 2 * World::kStep, 1e-4);
    EXPECT_NEAR(p->transform.position().y, 7, 1e-4);
    EXPECT_FLOAT_EQ(p->transform.position().z, 3);  // depth is left alone
    EXPECT_NEAR(rb->velocity().x, 2, 1e-5);         // the velocity is not touched
    EXPECT_EQ(w.physics.overlapCircle({0, 0.5f}, 0.1f, 1u << 0), nullptr);
    EXPECT_EQ(w.physics.overlapCircle({40.04f, 7}, 0.1f), p->getComponent<Collider2D>());

    // A collider without a body moves with its object too, and so does a moved parent.
    GameObject* post = w.box("Post", {-10, 3}, {1, 1});
    GameObject* holder = w.object("Holder", {0, 0});
    GameObject* child = w.box("Child", {0, 0}, {1, 1});
    child->setParent(holder, false);
    child->transform.setLocalPosition({0, 20, 0});
    post->transform.setLocalPosition({-20, 3, 0});
    holder->transform.setLocalPosition({5, 0, 0});
    w.steps(1);
    EXPECT_EQ(w.physics.overlapCircle({-20, 3}, 0.1f), post->getComponent<Collider2D>());
    EXPECT_EQ(w.physics.overlapCircle({5, 20}, 0.1f), child->getComponent<Collider2D>());
    EXPECT_EQ(w.physics.overlapCircle({-10, 3}, 0.1f), nullptr);
}

TEST(RigidBody, CollidersMoveWithTheNearestEnabledBody) {
    World w;
    GameObject* parent = w.object("Parent", {0, 10});
    auto* rb = add<RigidBody2D>(parent, [](RigidBody2D& b) { b.gravityScale = 0; });
    GameObject* child = w.object("Feet", {0, -1}, 0, parent);
    auto* feet = add<BoxCollider2D>(child);
    EXPECT_EQ(feet->attachedRigidbody(), rb);
    rb->setVelocity({1, 0});
    w.steps(10);
    EXPECT_NEAR(child->transform.position().x, 0.2f, 1e-4);
    EXPECT_EQ(w.physics.overlapCircle({0.2f, 9}, 0.05f), feet);
    // Without the body the collider stands still on its own.
    rb->setEnabled(false);
    EXPECT_EQ(feet->attachedRigidbody(), nullptr);
    const int bodies = w.physics.bodyCount();
    parent->transform.setLocalPosition({3, 10, 0});
    w.steps(2);
    EXPECT_EQ(w.physics.overlapCircle({3, 9}, 0.05f), feet);  // follows its transform only
    rb->setEnabled(true);
    EXPECT_EQ(feet->attachedRigidbody(), rb);
    EXPECT_EQ(w.physics.bodyCount(), bodies);  // its own static body went when it joined again
}

TEST(RigidBody, FreeRotationIsWrittenBackAndFixedRotationHolds) {
    World w;
    GameObject* wheel = w.object("Wheel", {0, 0});
    auto* rb = add<RigidBody2D>(wheel, [](RigidBody2D& b) {
        b.gravityScale = 0;
        b.angularDrag = 0;
    });
    add<CircleCollider2D>(wheel);
    rb->setAngularVelocity(90);  // degrees per second
    w.steps(50);
    EXPECT_NEAR(wheel->transform.worldRotationZ(), 90, 0.5);
    rb->fixedRotation = true;
    w.steps(10);
    EXPECT_NEAR(wheel->transform.worldRotationZ(), 90, 0.5);
}

TEST(RigidBody, MirroredAndScaledObjectsCarryTheirCollidersAlong) {
    struct Case {
        const char* what;
        Vec3 euler, scale;
        Vec2 offset;
        Vec2 hit, miss;  // points relative to the object at (10, 0)
    } cases[] = {
        {"plain", {0, 0, 0}, {1, 1, 1}, {1, 0}, {1, 0}, {-1, 0}},
        {"turned 180 about y", {0, 180, 0}, {1, 1, 1}, {1, 0}, {-1, 0}, {1, 0}},
        {"negative x scale", {0, 0, 0}, {-1, 1, 1}, {1, 0}, {-1, 0}, {1, 0}},
        {"scaled by 3", {0, 0, 0}, {3, 3, 1}, {1, 0}, {3, 0}, {1, 0}},
        {"turned 90 about z", {0, 0, 90}, {1, 1, 1}, {1, 0}, {0, 1}, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        GameObject* o = w.object("Player", {10, 0});
        o->transform.setLocalEulerAngles(c.euler);
        o->transform.setLocalScale(c.scale);
        add<RigidBody2D>(o, [](RigidBody2D& b) { b.gravityScale = 0; });
        auto* box = add<BoxCollider2D>(o, [&](BoxCollider2D& b) {
            b.setSize({0.5f, 0.5f});
            b.setOffset(c.offset);
        });
        EXPECT_EQ(w.physics.overlapCircle(Vec2{10, 0} + c.hit, 0.05f), box);
        EXPECT_EQ(w.physics.overlapCircle(Vec2{10, 0} + c.miss, 0.05f), nullptr);
    }
    // Turning at run time (the player's flip) moves the offset collider to the other side.
    World w;
    GameObject* o = w.object("Player", {0, 0});
    add<RigidBody2D>(o, [](RigidBody2D& b) { b.gravityScale = 0; });
    auto* box = add<BoxCollider2D>(o, [](BoxCollider2D& b) {
        b.setSize({0.5f, 0.5f});
        b.setOffset({1, 0});
    });
    o->transform.setLocalEulerAngles({0, 180, 0});
    w.steps(1);
    EXPECT_EQ(w.physics.overlapCircle({-1, 0}, 0.05f), box);
    EXPECT_EQ(w.physics.overlapCircle({1, 0}, 0.05f), nullptr);
}

TEST(RigidBody, ShapeFieldsChangedByCodeRebuildAndDegenerateShapesAreReported) {
    World w;
    GameObject* o = w.object("Crate", {0, 0});
    auto* box = add<BoxCollider2D>(o);
    box->setSize({6, 1});
    w.steps(1);
    EXPECT_EQ(w.physics.overlapCircle({2.5f, 0}, 0.05f), box);
    LogCapture log;
    box->setSize({0, 1});
    w.steps(1);
    EXPECT_TRUE(log.contains("on \"Crate\": part of its shape is too small", LogLevel::Warning));
    EXPECT_EQ(w.physics.overlapCircle({0, 0}, 0.05f), nullptr);
}
