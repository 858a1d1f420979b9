// A settled world follows at the next step whatever code changed between steps: a move of the
// collider's object or of an ancestor, a new parent, a field of the collider, the object's layer.
// (Between graph changes a step looks only at what changed, so each kind of change must reach it.)
#include <gtest/gtest.h>

#include <functional>

#include "physics_test_support.h"

using namespace physics_test;

namespace {
struct Settled {
    World w;
    GameObject* holder = w.object("Holder", {0, 0});
    GameObject* elsewhere = w.object("Elsewhere", {5, 0});
    GameObject* post = w.object("Post", {0, 0}, 0, holder);
    BoxCollider2D* box = add<BoxCollider2D>(post);  // 1 x 1 around the origin
    Settled() { w.steps(3); }
    bool hits(Vec2 at, std::uint32_t mask = PhysicsWorld::kAllLayers) {
        return w.physics.overlapCircle(at, 0.05f, mask) == box;
    }
};
}  // namespace

TEST(StepSync, EveryChangeBetweenStepsIsFollowedAtTheNextStep) {
    struct Case {
        const char* what;
        std::function<void(Settled&)> change;
        Vec2 nowHit, nowMiss;
        std::uint32_t mask = PhysicsWorld::kAllLayers;
    } cases[] = {
        {"its own object moved",
         [](Settled& s) {
             s.post->transform.setLocalPosition({5, 0, 0});
         },
         {5, 0},
         {0, 0}},
        {"its parent moved",
         [](Settled& s) {
             s.holder->transform.setLocalPosition({5, 0, 0});
         },
         {5, 0},
         {0, 0}},
        {"its parent grew",
         [](Settled& s) {
             s.holder->transform.setLocalScale({4, 1, 1});
         },
         {1.8f, 0},
         {0, 0.8f}},
        {"its parent turned",
         [](Settled& s) {
             s.box->setSize({4, 1});
             s.w.steps(1);
             s.holder->transform.setLocalEulerAngles({0, 0, 90});
         },
         {0, 1.8f},
         {1.8f, 0}},
        {"a new parent elsewhere, keeping its local place",
         [](Settled& s) { s.post->setParent(s.elsewhere, false); },
         {5, 0},
         {0, 0}},
        {"its size",
         [](Settled& s) {
             s.box->setSize({4, 1});
         },
         {1.8f, 0},
         {0, 0.8f}},
        {"its offset",
         [](Settled& s) {
             s.box->setOffset({5, 0});
         },
         {5, 0},
         {0, 0}},
        {"its layer", [](Settled& s) { s.post->setLayer(3); }, {0, 0}, {9, 9}, 1u << 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settled s;
        ASSERT_TRUE(s.hits({0, 0}));
        c.change(s);
        s.w.steps(1);
        EXPECT_TRUE(s.hits(c.nowHit, c.mask));
        EXPECT_FALSE(s.hits(c.nowMiss, c.mask));
    }
}
