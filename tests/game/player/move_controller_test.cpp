// The movement controller on its own terms: the start of a life, the velocity writes, turning,
// the ground test and the movement switch.
#include <gtest/gtest.h>

#include "player_rig.h"

using namespace player_test;

TEST(PlayerMoveController, StartsEveryLifeIdleFacingPositiveXWithEveryJump) {
    Rig r;
    EXPECT_EQ(r.current(), nullptr);  // the machine starts on the first frame
    r.frames(1);
    EXPECT_EQ(r.state(), "PlayerIdleState");
    EXPECT_EQ(r.log.names, (std::vector<std::string>{"PlayerIdleState"}));
    EXPECT_EQ(r.pmc->FacingDirection(), 1);
    EXPECT_EQ(r.player->transform.localEulerAngles().y, 0);
    EXPECT_EQ(r.jumpsLeft(), 2);
    EXPECT_TRUE(r.animator->getBool("idle"));
}

TEST(PlayerMoveController, SetVelocityNormalisesTheDirectionAndStopsForNone) {
    struct Case {
        float speed;
        Vec2 direction;
        Vec2 expected;
    };
    const Case cases[] = {
        {5, {3, 4}, {3, 4}},  // normalised, then scaled
        {2, {-1, 0}, {-2, 0}},
        {9, {0, 0}, {0, 0}},                  // no direction stops the body, whatever the speed
        {9, {0.000005f, 0.000005f}, {0, 0}},  // shorter than the bound counts as none
    };
    Rig r;
    r.settle();
    r.pmc->moveEnabled = false;  // no state writes in between
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.speed << " along " << c.direction.x << "," << c.direction.y);
        r.rb->setVelocity({7, 7});
        r.pmc->SetVelocity(c.speed, c.direction);
        EXPECT_NEAR(r.velocity().x, c.expected.x, 1e-5);
        EXPECT_NEAR(r.velocity().y, c.expected.y, 1e-5);
    }
    r.rb->setVelocity({1, 2});
    r.pmc->SetVelocityX(-4);
    EXPECT_EQ(r.velocity(), (Vec2{-4, 2}));
    r.pmc->SetVelocityY(8);
    EXPECT_EQ(r.velocity(), (Vec2{-4, 8}));
}

TEST(PlayerMoveController, TurnsOnlyForAnOpposingInputAndTwoTurnsRestore) {
    Rig r;
    r.settle();
    for (int input : {0, 1}) {  // no input, or the way it faces already
        r.pmc->FlipIfNeed(input);
        EXPECT_EQ(r.pmc->FacingDirection(), 1);
        EXPECT_EQ(r.player->transform.localEulerAngles().y, 0);
    }
    r.pmc->FlipIfNeed(-1);
    EXPECT_EQ(r.pmc->FacingDirection(), -1);
    EXPECT_EQ(r.player->transform.localEulerAngles().y, 180);
    EXPECT_TRUE(r.ghost->transform.mirroredX());  // children turn with the player
    r.pmc->Flip();
    EXPECT_EQ(r.pmc->FacingDirection(), 1);
    EXPECT_EQ(r.player->transform.localEulerAngles().y, 0);
    EXPECT_FALSE(r.ghost->transform.mirroredX());
}

TEST(PlayerMoveController, GroundTestSeesOnlyTheGroundLayers) {
    Rig r;
    r.settle();
    EXPECT_TRUE(r.pmc->CheckGrounded());
    r.floor->setLayer(0);  // the same floor on a layer the record does not list
    EXPECT_FALSE(r.pmc->CheckGrounded());
    r.floor->setLayer(r.physics.layerNamed("Ground"));
    r.player->transform.setPosition({0, 1.0f, 0});  // lifted: the circle no longer reaches
    r.frames(1);
    EXPECT_FALSE(r.pmc->CheckGrounded());
}

TEST(PlayerMoveController, DisabledMovementFreezesTheStateUntilEnabledAgain) {
    Rig r;
    r.settle();
    r.pmc->SetEnable(false);
    r.floor->getComponent<BoxCollider2D>()->setEnabled(false);  // the floor goes
    r.frames(20);
    EXPECT_EQ(r.state(), "PlayerIdleState");  // nothing looked, nothing changed
    EXPECT_LT(r.velocity().y, -1);            // while the body fell under gravity alone
    r.pmc->SetEnable(true);
    r.frames(2);
    EXPECT_EQ(r.state(), "PlayerInAirState");
    EXPECT_TRUE(r.pmc->InAirState().CoyoteTime());
}

TEST(PlayerMoveController, AMissingPartIsOneClearErrorAndThePlayerStaysStill) {
    LogCapture log;
    testing_support::TestRuntime t(fixtureRoot());
    t.rt.addService(std::make_unique<PhysicsWorld>(t.rt, Rig::settings()));
    GameObject* o = t.rt.createObject("Player");
    o->addComponent<PlayerMoveController>();
    t.frames(3);
    EXPECT_TRUE(log.contains("no playerData set", LogLevel::Error));
    EXPECT_TRUE(
        log.contains("\"Player\": the player cannot move without an Animator a "
                     "PlayerInputHandler a RigidBody2D a groundCheckPoint",
                     LogLevel::Error));
    EXPECT_EQ(o->getComponent<PlayerMoveController>()->StateMachine().CurrentState(), nullptr);
}

TEST(PlayerMoveController, AnUnknownGroundLayerNamesTheRecord) {
    LogCapture log;
    PlayerData d = testData();
    d.whatIsGround = {"Ground", "Grund"};
    d.assetPath = "data/player/Broken.json";
    Rig r(d);
    r.frames(2);
    EXPECT_TRUE(
        log.contains("data/player/Broken.json: whatIsGround: no physics layer named \"Grund\"",
                     LogLevel::Error));
    EXPECT_EQ(r.current(), nullptr);
}
