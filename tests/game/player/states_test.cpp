// The player's state machine on a floor: the transition table in the order of its tests, the
// two velocity thresholds, jumps in the air, coyote time with its leftover flag, the jump
// buffer on landing, the jump cut, a low ceiling and ground that vanishes.
#include <gtest/gtest.h>

#include "Assists.h"
#include "engine/settings/settings_store.h"
#include "player_rig.h"

using namespace player_test;

namespace {
using Names = std::vector<std::string>;

// Presses jump and runs frames until the jump state was entered and left again.
void jumpNow(Rig& r) {
    r.log.take();
    r.pressJump();
    r.frames(3);
}
// Runs until the player falls (in the air, moving down).
bool untilFalling(Rig& r) {
    return r.until([&] { return r.state() == "PlayerInAirState" && r.velocity().y < -0.5f; });
}
}  // namespace

TEST(PlayerStateMachine, ChangingToTheCurrentStateRunsExitThenEnter) {
    Rig r;
    r.settle();
    PlayerState& idle = *r.current();
    const float entered = idle.StartTime();
    r.frames(30);
    r.pmc->StateMachine().ChangeState(&idle);
    EXPECT_EQ(r.current(), &idle);
    EXPECT_GT(idle.StartTime(), entered);  // entered again
    EXPECT_FALSE(idle.HasExited());
    EXPECT_TRUE(r.animator->getBool("idle"));  // switched off, then on again
    EXPECT_EQ(r.log.names.back(), "PlayerIdleState");
}

TEST(PlayerStateMachine, AStateLeftDuringItsUpdateDoesNothingMoreInIt) {
    // Idle would go on to move, move would turn and idle; the grounded logic jumps first.
    for (bool running : {false, true}) {
        SCOPED_TRACE(running ? "from move" : "from idle");
        Rig r;
        r.settle();
        if (running) {
            r.move(1);
            r.frames(3);
            ASSERT_EQ(r.state(), "PlayerMoveState");
        }
        r.log.take();
        r.move(running ? -1 : 1);
        r.pressJump();
        r.frames(1);
        EXPECT_EQ(r.log.take(), (Names{"PlayerJumpState"}));
        EXPECT_EQ(r.pmc->FacingDirection(), 1);
    }
}

TEST(PlayerStateMachine, GroundStatesFollowTheDirection) {
    Rig r;
    r.settle();
    r.log.take();
    r.move(-1);
    r.frames(1);
    EXPECT_EQ(r.state(), "PlayerMoveState");
    EXPECT_EQ(r.pmc->FacingDirection(), 1);  // idle never turns; the move state's first update does
    r.frames(1);
    EXPECT_EQ(r.pmc->FacingDirection(), -1);
    r.move(1);  // the other way while running: turns without stopping
    r.frames(2);
    EXPECT_EQ(r.pmc->FacingDirection(), 1);
    EXPECT_EQ(r.state(), "PlayerMoveState");
    r.frames(3);
    EXPECT_FLOAT_EQ(r.velocity().x, 6);
    r.move(0);
    r.frames(2);
    EXPECT_EQ(r.state(), "PlayerIdleState");
    EXPECT_EQ(r.velocity().x, 0);
    EXPECT_EQ(r.log.take(), (Names{"PlayerMoveState", "PlayerIdleState"}));
    EXPECT_FALSE(r.animator->getBool("move"));
    EXPECT_TRUE(r.animator->getBool("idle"));
}

TEST(PlayerJumps, MaxJumpTimesGivesTheGroundJumpAndTheAirJumpsAndNoMore) {
    for (int max : {1, 2, 3}) {
        SCOPED_TRACE(max);
        PlayerData d = testData();
        d.maxJumpTimes = max;
        Rig r(d);
        r.settle();
        int jumps = 0;
        for (int press = 0; press < max + 2; ++press) {
            jumpNow(r);
            const Names entered = r.log.take();
            if (!entered.empty() && entered.front() == "PlayerJumpState") {
                ++jumps;
                EXPECT_EQ(entered, (Names{"PlayerJumpState", "PlayerInAirState"}));
                EXPECT_TRUE(r.animator->getBool("inAir"));
                EXPECT_GT(r.animator->getFloat("yVelocity"), 0);
            }
            EXPECT_EQ(r.jumpsLeft(), max - jumps);
            r.frames(6);  // still rising
        }
        EXPECT_EQ(jumps, max);
        // Landing restores every jump.
        ASSERT_TRUE(r.until([&] { return r.state() == "PlayerIdleState"; }));
        EXPECT_EQ(r.log.take(), (Names{"PlayerLandState", "PlayerIdleState"}));
        EXPECT_EQ(r.jumpsLeft(), max);
    }
}

TEST(PlayerJumps, TheAirJumpAssistAddsItsJumpsToThePlayersOwn) {
    for (int extra : {0, 1, 3}) {
        SCOPED_TRACE(extra);
        PlayerData d = testData();
        d.maxJumpTimes = 1;
        Rig r(d);
        auto& settings = r.t.rt.addService(std::make_unique<engine::SettingsStore>(""));
        settings.setNumber(Assists::kAirJumpsOption, extra);
        r.settle();
        EXPECT_EQ(r.jumpsLeft(), 1 + extra);
        int jumps = 0;
        for (int press = 0; press < extra + 3; ++press) {
            jumpNow(r);
            const Names entered = r.log.take();
            jumps += !entered.empty() && entered.front() == "PlayerJumpState";
            r.frames(6);
        }
        EXPECT_EQ(jumps, 1 + extra);
    }
}

TEST(PlayerJumps, AJumpGivesJumpVelocityAndKeepsTheRunningSpeed) {
    Rig r;
    r.settle();
    r.move(1);
    r.frames(5);
    r.pressJump();
    r.frames(1);
    ASSERT_EQ(r.state(), "PlayerJumpState");
    EXPECT_FLOAT_EQ(r.velocity().y, 12);
    EXPECT_FLOAT_EQ(r.velocity().x, 6);
    EXPECT_FLOAT_EQ(r.animator->getFloat("yVelocity"), 12);
}

TEST(PlayerThresholds, TheJumpHandsOverToIdleOnlyWhenGroundedAndNotRisingAboveOneHundredth) {
    struct Case {
        float vy;
        const char* next;
    };
    for (const Case& c : {Case{0.01f, "PlayerIdleState"}, Case{-2, "PlayerIdleState"},
                          Case{0.0101f, "PlayerInAirState"}, Case{0.02f, "PlayerInAirState"}}) {
        SCOPED_TRACE(c.vy);
        Rig r;
        r.settle();
        r.pmc->StateMachine().ChangeState(&r.pmc->JumpState());  // on the floor: grounded
        r.rb->setVelocity({0, c.vy});
        r.logicOnly();
        EXPECT_EQ(r.state(), c.next);
    }
}

TEST(PlayerThresholds, InTheAirLandingNeedsGroundAndAtMostThreeHundredthsUpwards) {
    struct Case {
        float vy;
        bool onFloor;
        const char* next;
    };
    for (const Case& c :
         {Case{0.03f, true, "PlayerLandState"}, Case{-5, true, "PlayerLandState"},
          Case{0.0301f, true, "PlayerInAirState"}, Case{0.02f, false, "PlayerInAirState"}}) {
        SCOPED_TRACE(testing::Message() << c.vy << (c.onFloor ? " on the floor" : " above it"));
        Rig r;
        r.settle();
        if (!c.onFloor) r.player->transform.setPosition({0, 3, 0});
        r.frames(1);
        r.pmc->StateMachine().ChangeState(&r.pmc->InAirState());
        r.rb->setVelocity({0, c.vy});
        r.logicOnly();
        EXPECT_EQ(r.state(), c.next);
    }
}

TEST(PlayerJumps, ALowCeilingThatStopsTheRiseReturnsToIdle) {
    struct Case {
        float gapAboveHead;
        const char* after;
    };
    for (const Case& c : {Case{0.05f, "PlayerIdleState"}, Case{5, "PlayerInAirState"}}) {
        SCOPED_TRACE(c.gapAboveHead);
        Rig r;
        r.box("Ceiling", {0, 0.9f + c.gapAboveHead + 0.5f}, {4, 1});
        r.settle();
        r.log.take();
        r.pressJump();
        r.frames(1, 0.02);  // one physics step per frame from here on
        ASSERT_EQ(r.state(), "PlayerJumpState");
        r.frames(1, 0.02);
        EXPECT_EQ(r.log.take(), (Names{"PlayerJumpState", c.after}));
    }
}

TEST(PlayerJumps, ATapBeforeTheJumpStartsCutsItOnTheFirstUpdateInTheAir) {
    struct Case {
        bool tap;
        float vyAfterFirstAirUpdate;
    };
    for (const Case& c : {Case{true, 6}, Case{false, 12}}) {
        SCOPED_TRACE(c.tap ? "tapped" : "held");
        Rig r;
        r.settle();
        r.pressJump();
        if (c.tap) r.releaseJump();  // both arrive in the same input phase
        r.logicOnly();
        ASSERT_EQ(r.state(), "PlayerJumpState");
        r.logicOnly();
        ASSERT_EQ(r.state(), "PlayerInAirState");
        r.logicOnly();
        EXPECT_FLOAT_EQ(r.velocity().y, c.vyAfterFirstAirUpdate);
        r.logicOnly();  // one cut per release
        EXPECT_FLOAT_EQ(r.velocity().y, c.vyAfterFirstAirUpdate);
    }
}

TEST(PlayerJumps, EveryReleaseDuringTheRiseCutsItAndAReleaseAfterThePeakDoesNothing) {
    PlayerData d = testData();
    d.maxJumpTimes = 1;
    Rig r(d, /*inputHoldTime*/ 0.05f);
    r.settle();
    r.pressJump();
    r.frames(4);  // up and rising
    ASSERT_EQ(r.state(), "PlayerInAirState");
    const float rising = r.velocity().y;
    ASSERT_GT(rising, 5);
    r.releaseJump();
    r.logicOnly();
    EXPECT_FLOAT_EQ(r.velocity().y, rising * 0.5f);
    r.pressJump();  // no jump left: the press starts nothing, but its release cuts again
    r.logicOnly();
    r.releaseJump();
    r.logicOnly();
    EXPECT_FLOAT_EQ(r.velocity().y, rising * 0.25f);
    ASSERT_TRUE(untilFalling(r));
    EXPECT_FALSE(r.pmc->InAirState().IsJumping());
    const float falling = r.velocity().y;
    r.pressJump();
    r.logicOnly();
    r.releaseJump();
    r.logicOnly();
    EXPECT_FLOAT_EQ(r.velocity().y, falling);
}

namespace {
// A floor that ends at x = 1, the player running right off its edge.
struct Edge {
    explicit Edge(PlayerData d = testData()) : r(d) {
        r.floor->transform.setLocalPosition({-29, -0.5f, 0});
        r.box("Below", {0, -40.5f}, {200, 1});
        r.settle();
        r.move(1);
    }
    /// Runs until the player has left the edge; returns the time the in-air state was entered.
    float walkOff() {
        EXPECT_TRUE(r.until([&] { return r.state() == "PlayerInAirState"; }));
        r.move(0);
        return r.current()->StartTime();
    }
    Rig r;
};
}  // namespace

TEST(PlayerCoyoteTime, AJumpInsideTheWindowIsTheGroundJumpAndOneOutsideHasForfeitedIt) {
    struct Case {
        int maxJumps;
        float pressAfter;  // seconds after the walk-off
        int leftBeforePress;
        bool jumps;
        int leftAfter;
    };
    const Case cases[] = {
        {2, 0.1f, 2, true, 1},   // inside: the ground jump, one air jump remains
        {2, 0.3f, 1, true, 0},   // outside: one jump forfeited, exactly one remains
        {1, 0.1f, 1, true, 0},   // a single jump is still there inside the window
        {1, 0.3f, 0, false, 0},  // and gone outside it: no jump at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxJumps << " jumps, press after " << c.pressAfter);
        PlayerData d = testData();
        d.maxJumpTimes = c.maxJumps;
        Edge e(d);
        const float left = e.walkOff();
        EXPECT_TRUE(e.r.pmc->InAirState().CoyoteTime());
        e.r.until([&] { return e.r.t.rt.time().time() >= left + c.pressAfter; });
        EXPECT_EQ(e.r.jumpsLeft(), c.leftBeforePress);
        EXPECT_EQ(e.r.pmc->InAirState().CoyoteTime(), c.pressAfter < 0.2f);
        e.r.log.take();
        e.r.pressJump();
        e.r.frames(1);
        EXPECT_EQ(e.r.state() == "PlayerJumpState", c.jumps);
        EXPECT_FALSE(e.r.pmc->InAirState().CoyoteTime());  // spent by the jump or by expiry
        EXPECT_EQ(e.r.jumpsLeft(), c.leftAfter);
    }
}

TEST(PlayerCoyoteTime, AFlagLeftFromALandingInsideTheWindowTakesAJumpInTheNextFall) {
    // A step down of a quarter tile: the walk-off lands well inside the window.
    Rig r;
    r.floor->transform.setLocalPosition({-29, -0.5f, 0});
    r.box("Step", {31, -0.75f}, {60, 1});
    r.settle();
    r.move(1);
    ASSERT_TRUE(r.until([&] { return r.state() == "PlayerInAirState"; }));
    ASSERT_TRUE(r.until([&] { return r.state() != "PlayerInAirState"; }, 12));  // within 0.2 s
    EXPECT_TRUE(r.pmc->InAirState().CoyoteTime());  // landing does not clear it
    EXPECT_EQ(r.jumpsLeft(), 2);
    r.move(0);
    r.frames(2);
    jumpNow(r);
    const float entered = r.current()->StartTime();
    ASSERT_EQ(r.state(), "PlayerInAirState");
    EXPECT_EQ(r.jumpsLeft(), 1);
    // The in-air state was entered from the jump: the old flag runs out 0.2 s later.
    r.until([&] { return r.t.rt.time().time() > entered + 0.2f + Rig::kFrame; });
    EXPECT_FALSE(r.pmc->InAirState().CoyoteTime());
    EXPECT_EQ(r.jumpsLeft(), 0);
    r.pressJump();
    r.frames(2);
    EXPECT_EQ(r.state(), "PlayerInAirState");  // the air jump went with the flag
}

TEST(PlayerJumpBuffer, APressJustBeforeLandingJumpsOnTheFirstFrameAfterLanding) {
    struct Case {
        float heightAtPress;  // feet above the floor, falling
        bool jumpsOnLanding;
    };
    // Falling from the second jump's peak (4.8 up) takes 0.57 s; 0.2 s before landing the
    // feet are about 1.9 above the floor.
    for (const Case& c : {Case{0.4f, true}, Case{3.5f, false}}) {
        SCOPED_TRACE(c.heightAtPress);
        Rig r;
        r.settle();
        jumpNow(r);
        r.frames(10);
        jumpNow(r);
        ASSERT_EQ(r.jumpsLeft(), 0);
        ASSERT_TRUE(r.until(
            [&] { return r.velocity().y < 0 && r.y() - Rig::kHalfHeight < c.heightAtPress; }));
        r.pressJump();
        r.log.take();
        ASSERT_TRUE(r.until([&] { return r.state() == "PlayerLandState"; }));
        r.frames(1);  // the land state's first update
        if (c.jumpsOnLanding) {
            EXPECT_EQ(r.log.take(), (Names{"PlayerLandState", "PlayerJumpState"}));
            EXPECT_EQ(r.jumpsLeft(), 1);  // all restored on landing, then one used
        } else {
            EXPECT_EQ(r.log.take(), (Names{"PlayerLandState", "PlayerIdleState"}));
            EXPECT_EQ(r.jumpsLeft(), 2);
        }
    }
}

TEST(PlayerGroundVanishes, TheNextStepFindsNoGroundAndTheFallKeepsTheGroundJump) {
    Rig r;
    r.settle();
    r.log.take();
    r.floor->getComponent<BoxCollider2D>()->setEnabled(false);
    r.logicOnly();  // no physics step yet: the last ground test still holds
    EXPECT_EQ(r.state(), "PlayerIdleState");
    r.frames(1, 0.02);  // the step's ground test fails, the frame drops into the air
    EXPECT_EQ(r.log.take(), (Names{"PlayerInAirState"}));
    EXPECT_TRUE(r.pmc->InAirState().CoyoteTime());
    r.frames(3);
    r.pressJump();
    r.frames(1);
    EXPECT_EQ(r.state(), "PlayerJumpState");
    EXPECT_EQ(r.jumpsLeft(), 1);
}

TEST(PlayerStates, IdleStopsDriftAndLandKeepsTheSpeedFromTheAir) {
    Rig r;
    r.settle();
    r.rb->setVelocity({3, 0});
    r.pmc->StateMachine().ChangeState(&r.pmc->IdleState());
    EXPECT_EQ(r.velocity().x, 0);  // at once on entry
    r.move(1);
    r.pressJump();
    ASSERT_TRUE(r.until([&] { return r.state() == "PlayerLandState"; }));
    EXPECT_FLOAT_EQ(r.velocity().x, 6);
    r.frames(1);
    EXPECT_EQ(r.state(), "PlayerMoveState");
}
