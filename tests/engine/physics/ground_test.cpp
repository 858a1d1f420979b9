// Colliders without a rigid body all stand on one static body of the world, their shapes placed
// in world coordinates: however many there are, they add one body; one that moves takes its
// shape, its queries and its contacts along; one that gains or loses a rigid body moves between
// that body and the shared one.
#include <gtest/gtest.h>

#include "physics_test_support.h"

using namespace physics_test;

namespace {
// Far from the origin, where a tolerance relative to world coordinates would swallow a move.
constexpr float kFar = 1000;
}  // namespace

TEST(Ground, CollidersWithoutABodyShareOneStaticBody) {
    World w;
    std::vector<GameObject*> posts;
    for (int i = 0; i < 12; ++i)
        posts.push_back(w.box("Post" + std::to_string(i), {kFar + 2.0f * i, 0}, {1, 1}));
    GameObject* ring = w.object("Ring", {kFar, 5});
    add<CircleCollider2D>(ring, [](CircleCollider2D& c) { c.setRadius(0.5f); });
    EXPECT_EQ(w.physics.bodyCount(), 1);
    GameObject* crate = w.box("Crate", {kFar + 6, 2}, {0.5f, 0.5f}, true);
    EXPECT_EQ(w.physics.bodyCount(), 2);
    w.steps(60);
    EXPECT_NEAR(crate->transform.position().y, 0.75f, 0.02f);  // rests on the fourth post
    EXPECT_EQ(&w.physics.overlapCircle({kFar + 22, 0}, 0.1f)->gameObject(), posts[11]);
    EXPECT_EQ(&w.physics.overlapCircle({kFar, 5}, 0.1f)->gameObject(), ring);
    // The shared body goes with its last collider and comes back with the next one.
    for (GameObject* p : posts) p->setActive(false);
    ring->setActive(false);
    EXPECT_EQ(w.physics.bodyCount(), 1);
    w.steps(10);
    EXPECT_LT(crate->transform.position().y, 0.65f);  // nothing holds it any more
    posts[0]->setActive(true);
    EXPECT_EQ(w.physics.bodyCount(), 2);
}

TEST(Ground, AMovedColliderTakesItsShapeQueriesAndContactsAlong) {
    std::vector<std::string> lines;
    World w;
    GameObject* floor = w.box("Floor", {kFar, -0.5f}, {20, 1});
    GameObject* crate = w.box("Crate", {kFar, 0.5f}, {1, 1}, true);
    auto* crateJournal = journal(crate, lines);
    w.steps(10);
    lines.clear();
    // A move of a few hundredths, at a thousand units from the origin.
    floor->transform.setLocalPosition({kFar + 0.03f, -0.5f, 0});
    w.steps(2);
    EXPECT_EQ(lines, (std::vector<std::string>{"11 Crate stay Floor", "12 Crate stay Floor"}));
    // The floor reports no velocity of its own, though it moved.
    EXPECT_EQ(crateJournal->last.rigidbody, nullptr);
    EXPECT_NEAR(crateJournal->last.relativeVelocity.x, 0, 1e-4);
    const RaycastHit2D edge = w.physics.raycast({kFar + 12, -0.5f}, {-1, 0}, 5);
    ASSERT_TRUE(edge);
    EXPECT_EQ(&edge.collider->gameObject(), floor);
    EXPECT_NEAR(edge.point.x, kFar + 10.03f, 0.002f);
    // Lifted by code, it carries the crate up with it.
    floor->transform.setLocalPosition({kFar + 0.03f, 0.5f, 0});
    w.steps(30);
    EXPECT_NEAR(crate->transform.position().y, 1.5f, 0.02f);
    EXPECT_EQ(countOf(lines, "exit"), 0);
    EXPECT_EQ(w.physics.bodyCount(), 2);
}

TEST(Ground, GainingAndLosingARigidBodyMovesTheShapesBetweenBodies) {
    World w;
    w.box("Floor", {0, -0.5f}, {20, 1});
    GameObject* post = w.box("Post", {0, 3}, {1, 1});
    auto* box = post->getComponent<BoxCollider2D>();
    EXPECT_EQ(w.physics.bodyCount(), 1);
    // Given a body, it falls and lands on the floor.
    auto* body = add<RigidBody2D>(post, [](RigidBody2D& b) { b.fixedRotation = true; });
    EXPECT_EQ(box->attachedRigidbody(), body);
    EXPECT_EQ(w.physics.bodyCount(), 2);
    w.steps(80);
    EXPECT_NEAR(post->transform.position().y, 0.5f, 0.02f);
    EXPECT_EQ(w.physics.overlapCircle({0, 3}, 0.1f), nullptr);
    // Without it, it stands where it landed: a crate dropped on it rests on top.
    body->setEnabled(false);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    EXPECT_EQ(w.physics.bodyCount(), 1);
    EXPECT_EQ(w.physics.overlapCircle({0, 0.5f}, 0.1f), box);
    GameObject* crate = w.box("Crate", {0, 3}, {1, 1}, true);
    w.steps(80);
    EXPECT_NEAR(crate->transform.position().y, 1.5f, 0.03f);
    // Put under the crate, it rides on the crate's body; taken out again, back on the ground.
    post->setParent(crate, true);
    w.steps(1);
    EXPECT_EQ(box->attachedRigidbody(), crate->getComponent<RigidBody2D>());
    EXPECT_EQ(w.physics.bodyCount(), 2);
    post->setParent(nullptr, true);
    w.steps(1);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    EXPECT_EQ(w.physics.overlapCircle({0, 0.5f}, 0.1f), box);
}
