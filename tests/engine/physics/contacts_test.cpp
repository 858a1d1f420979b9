// Contact notifications: enter, one stay per step, exit, for solid and trigger pairs, on both
// objects; colliders disabled, objects deactivated or destroyed in the middle of a contact or
// of a dispatch; rebuilt colliders keep their contacts; the layer matrix.
#include <gtest/gtest.h>

#include "physics_test_support.h"

using namespace physics_test;

namespace {
// A floor and a box resting on it (or, as triggers, a zone and a body standing inside it).
struct Resting {
    explicit Resting(bool trigger, PhysicsSettings settings = {}) : w(std::move(settings)) {
        floor = w.box("Floor", {0, -0.5f}, {20, 1}, false, trigger);
        crate = w.box("Crate", {0, 0.5f}, {1, 1}, true);
        journal(floor, lines);
        journal(crate, lines);
    }
    std::vector<std::string> take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;  // outlives the world, which reports into it
    World w;
    GameObject* floor;
    GameObject* crate;
};
}  // namespace

TEST(Contacts, EnterStayEveryStepThenExitOnBothObjects) {
    for (bool trigger : {false, true}) {
        SCOPED_TRACE(trigger ? "trigger" : "solid");
        const std::string k = trigger ? "trigger-" : "";
        Resting r(trigger);
        if (trigger) r.crate->getComponent<RigidBody2D>()->gravityScale = 0;
        r.w.steps(1);
        EXPECT_EQ(r.take(), (std::vector<std::string>{"1 Floor " + k + "enter Crate",
                                                      "1 Crate " + k + "enter Floor"}));
        r.w.steps(3);
        EXPECT_EQ(r.take(), (std::vector<std::string>{
                                "2 Floor " + k + "stay Crate", "2 Crate " + k + "stay Floor",
                                "3 Floor " + k + "stay Crate", "3 Crate " + k + "stay Floor",
                                "4 Floor " + k + "stay Crate", "4 Crate " + k + "stay Floor"}));
        r.crate->transform.setPosition({0, 5, 0});  // lifted away by code
        r.w.steps(2);
        EXPECT_EQ(r.take(), (std::vector<std::string>{"5 Floor " + k + "exit Crate",
                                                      "5 Crate " + k + "exit Floor"}));
    }
}

TEST(Contacts, CollisionRecordDescribesTheOtherSide) {
    std::vector<std::string> lines;  // outlives the world, which reports into it
    World w;
    GameObject* floor = w.box("Floor", {0, -0.5f}, {20, 1});
    GameObject* ball = w.object("Ball", {0, 1});
    auto* rb = add<RigidBody2D>(ball);
    auto* circle = add<CircleCollider2D>(ball, [](CircleCollider2D& c) { c.setRadius(0.25f); });
    auto* fj = journal(floor, lines);
    auto* bj = journal(ball, lines);
    rb->setVelocity({0, -10});
    while (lines.empty() && w.t.rt.physicsStepCount() < 50) w.steps(1);
    ASSERT_FALSE(lines.empty());
    // The ball's view: the other object is the floor, which has no body.
    EXPECT_EQ(bj->last.gameObject, floor);
    EXPECT_EQ(bj->last.collider, floor->getComponent<Collider2D>());
    EXPECT_EQ(bj->last.otherCollider, circle);
    EXPECT_EQ(bj->last.rigidbody, nullptr);
    EXPECT_NEAR(bj->last.normal.x, 0, 1e-4);
    EXPECT_NEAR(bj->last.normal.y, 1, 1e-4);  // from the floor towards the ball
    EXPECT_NEAR(bj->last.point.y, 0, 0.05);
    EXPECT_GT(bj->last.relativeVelocity.y, 9);  // the floor approaches the falling ball
    // The floor's view is the mirror image.
    EXPECT_EQ(fj->last.gameObject, ball);
    EXPECT_EQ(fj->last.rigidbody, rb);
    EXPECT_NEAR(fj->last.normal.y, -1, 1e-4);
    EXPECT_LT(fj->last.relativeVelocity.y, -9);
}

TEST(Contacts, DisabledColliderGetsExitAtOnceAndNoMoreContacts) {
    struct Case {
        const char* what;
        std::function<void(Resting&)> cut, restore;
        bool ownSideHears;
    } cases[] = {
        {"collider disabled",
         [](Resting& r) { r.floor->getComponent<Collider2D>()->setEnabled(false); },
         [](Resting& r) { r.floor->getComponent<Collider2D>()->setEnabled(true); }, true},
        // An inactive object's components hear nothing; the other side does.
        {"object deactivated", [](Resting& r) { r.floor->setActive(false); },
         [](Resting& r) { r.floor->setActive(true); }, false},
    };
    for (const auto& c : cases) {
        for (bool trigger : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (trigger ? ", trigger" : ", solid"));
            const std::string k = trigger ? "trigger-" : "";
            Resting r(trigger);
            r.crate->getComponent<RigidBody2D>()->gravityScale = 0;
            r.w.steps(3);
            r.take();
            c.cut(r);
            std::vector<std::string> expected;
            if (c.ownSideHears) expected.push_back("3 Floor " + k + "exit Crate");
            expected.push_back("3 Crate " + k + "exit Floor");
            EXPECT_EQ(r.take(), expected);
            r.w.steps(3);
            EXPECT_TRUE(r.take().empty());
            EXPECT_EQ(r.w.physics.overlapCircle({3, -0.5f}, 0.1f), nullptr);
            c.restore(r);
            r.w.steps(1);
            EXPECT_EQ(r.take(), (std::vector<std::string>{"7 Floor " + k + "enter Crate",
                                                          "7 Crate " + k + "enter Floor"}));
        }
    }
}

TEST(Contacts, HandlersMayCutContactsInTheMiddleOfADispatch) {
    // Two crates on one floor; the first one's stay handler disables the floor's collider:
    // no further stays of the floor's pairs in that step, exits for both pairs instead.
    std::vector<std::string> lines;  // outlives the world, which reports into it
    World w;
    GameObject* floor = w.box("Floor", {0, -0.5f}, {20, 1});
    GameObject* a = w.box("A", {-3, 0.5f}, {1, 1}, true);
    GameObject* b = w.box("B", {3, 0.5f}, {1, 1}, true);
    journal(floor, lines);
    auto* ja = journal(a, lines);
    journal(b, lines);
    w.steps(2);
    lines.clear();
    ja->react = [&](const std::string& kind, Collider2D& other) {
        if (kind == "stay") other.setEnabled(false);
    };
    w.steps(1);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"3 Floor stay A", "3 A stay Floor", "3 Floor exit A",
                                        "3 A exit Floor", "3 Floor exit B", "3 B exit Floor"}));
    lines.clear();
    w.steps(2);
    EXPECT_TRUE(lines.empty());
}

TEST(Contacts, DestroyingAnObjectMidContactIsSafe) {
    struct Case {
        const char* what;
        bool inHandler;
        bool deferred;
    } cases[] = {
        {"destroyed now from a frame", false, false},
        {"destroyed at the end of the frame", false, true},
        {"destroyed now by its own contact handler", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Resting r(false);
        GameObject* child = r.w.box("Sensor", {0, 0.5f}, {0.5f, 0.5f}, false, true);
        child->setParent(r.crate);
        r.w.steps(3);
        r.take();
        const int bodies = r.w.physics.bodyCount();
        auto destroy = [&] {
            if (c.deferred)
                r.w.t.rt.destroy(r.crate);
            else
                r.w.t.rt.destroyNow(r.crate);
        };
        if (c.inHandler) {
            r.crate->getComponent<ContactJournal>()->react =
                [&, done = false](const std::string&, Collider2D&) mutable {
                    if (!done) destroy();
                    done = true;
                };
            r.w.steps(1);
        } else {
            destroy();
            r.w.t.rt.runFrame(0.001);  // a frame without a physics step: the deferred one goes
        }
        auto lines = r.take();
        // The floor hears the crate leave; the dying crate hears nothing more.
        EXPECT_EQ(countOf(lines, "Floor exit Crate"), 1);
        EXPECT_EQ(countOf(lines, "Crate exit"), 0);
        EXPECT_EQ(r.w.physics.bodyCount(), bodies - 1);  // the crate's, which the sensor rides
        r.w.steps(3);
        EXPECT_TRUE(r.take().empty());
        EXPECT_EQ(r.w.physics.contactPairCount(), 0);
    }
}

TEST(Contacts, RebuildingACollidingShapeKeepsItsContacts) {
    // Flipping the player or growing its box rebuilds its shapes, moving the floor teleports
    // the floor's body; the contact carries on as stays, without an exit and a new enter.
    Resting r(false);
    auto* box = r.crate->getComponent<BoxCollider2D>();
    box->setOffset({0.2f, 0});
    r.w.steps(2);
    r.take();
    Vec3 turned = r.crate->transform.localEulerAngles();
    turned.y = 180;
    r.crate->transform.setLocalEulerAngles(turned);
    r.w.steps(1);
    box->setSize({1.2f, 1});
    r.w.steps(1);
    Vec3 floorAt = r.floor->transform.localPosition();
    floorAt.x = 0.5f;  // the floor moved a little by code
    r.floor->transform.setLocalPosition(floorAt);
    r.w.steps(1);
    auto lines = r.take();
    EXPECT_EQ(countOf(lines, "stay"), 6);
    EXPECT_EQ(countOf(lines, "enter"), 0);
    EXPECT_EQ(countOf(lines, "exit"), 0);
    // Turning a solid into a trigger is a different kind of contact: exit, then enter.
    r.w.physics.setGravity({0, 0});
    box->setIsTrigger(true);
    r.w.steps(1);
    EXPECT_EQ(r.take(), (std::vector<std::string>{"6 Floor exit Crate", "6 Crate exit Floor",
                                                  "6 Floor trigger-enter Crate",
                                                  "6 Crate trigger-enter Floor"}));
}

TEST(Contacts, LayerMatrixStopsContactsBetweenLayers) {
    PhysicsSettings s;
    s.layerNames[1] = "Ground";
    s.layerNames[2] = "Ghost";
    s.setLayersCollide(1, 2, false);
    for (bool trigger : {false, true}) {
        SCOPED_TRACE(trigger ? "trigger" : "solid");
        std::vector<std::string> lines;  // outlives the world, which reports into it
        World w(s);
        GameObject* floor = w.box("Floor", {0, -0.5f}, {20, 1}, false, trigger, 1);
        GameObject* ghost = w.box("Ghost", {0, 0.5f}, {1, 1}, true, false, 2);
        GameObject* crate = w.box("Crate", {5, 0.5f}, {1, 1}, true, false, 0);
        // Inside a trigger floor the crate floats, so that it stays in contact.
        if (trigger) crate->getComponent<RigidBody2D>()->gravityScale = 0;
        journal(floor, lines);
        w.steps(30);
        EXPECT_EQ(countOf(lines, "Ghost"), 0);
        EXPECT_GT(countOf(lines, "Crate"), 0);
        if (!trigger) {
            EXPECT_LT(ghost->transform.position().y, -1);  // fell through
            EXPECT_NEAR(crate->transform.position().y, 0.5f, 0.02f);
        }
        // Moving the crate to the ghost layer at run time ends its contact.
        crate->setLayer(2);
        lines.clear();
        w.steps(1);
        EXPECT_EQ(countOf(lines, "exit Crate"), 1);
    }
}

TEST(Contacts, TeleportFromATriggerHandlerLeavesOneZoneAndEntersTheOther) {
    // A warp gate: entering gate A moves the player into gate B by setting its transform.
    std::vector<std::string> lines;  // outlives the world, which reports into it
    World w;
    GameObject* gateA = w.box("GateA", {0, 0}, {1, 2}, false, true);
    GameObject* gateB = w.box("GateB", {10, 0}, {1, 2}, false, true);
    GameObject* player = w.box("Player", {-1.5f, 0}, {0.5f, 0.5f}, true);
    player->getComponent<RigidBody2D>()->gravityScale = 0;
    player->getComponent<RigidBody2D>()->setVelocity({5, 0});
    journal(player, lines);
    std::int64_t warpedAt = 0;
    journal(gateA, lines)->react = [&](const std::string& kind, Collider2D& other) {
        if (kind != "trigger-enter") return;
        other.transform().setPosition(gateB->transform.position());
        warpedAt = w.t.rt.physicsStepCount();
    };
    journal(gateB, lines);
    w.steps(12);
    EXPECT_EQ(countOf(lines, "GateA trigger-enter Player"), 1);
    EXPECT_EQ(countOf(lines, "GateA trigger-exit Player"), 1);
    EXPECT_EQ(countOf(lines, "GateB trigger-enter Player"), 1);
    EXPECT_EQ(countOf(lines, "GateA trigger-stay"), 0);  // gone before its next step
    ASSERT_GT(warpedAt, 0);
    // From the gate's centre on at 5 units per second, the velocity untouched.
    EXPECT_NEAR(player->transform.position().x, 10 + 5 * World::kStep * (12 - warpedAt), 1e-4);
    EXPECT_NEAR(player->getComponent<RigidBody2D>()->velocity().x, 5, 1e-4);
}
