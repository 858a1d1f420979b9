// The hazards and obstacles: spikes, lasers, thin gates and lava, each placed from its prefab
// beside the shipped player; and the element pattern they share (looks, ghost, cross-fade).
#include <gtest/gtest.h>

#include "Items/BigSpike.h"
#include "Items/LaserGate.h"
#include "Items/LavaTilemap.h"
#include "Items/SmallSpike.h"
#include "Items/ThinGate.h"
#include "items_rig.h"

using namespace items_test;

namespace {

// Places one hazard or obstacle in a fresh Rig, sends the first ratio with start(), brings the
// player to it and checks whether it was hurt, stopped or let through. Parameterised suites hold
// the rule for a ratio or threshold as a table; the single tests cover changes made while the
// player is already touching the element. The last group watches the fade that elements share: a
// child object takes the old look and fades out while the element fades in. Rules such as
// colliders switch at the change itself, so they can be checked without waiting for the fade.
enum class Outcome { PassesThrough, StandsOn, Hurt };

struct SpikeCase {
    const char* prefab;
    int ratio;
    Outcome outcome;
};
// GoogleTest finds this by argument lookup and prints it for a failed case, so it must stay in the
// same namespace as SpikeCase.
void PrintTo(const SpikeCase& c, std::ostream* os) {
    *os << c.prefab << " at " << c.ratio;
}

class SpikeByRatio : public ::testing::TestWithParam<SpikeCase> {};

// The player drops onto a spike on the floor from just above it.
TEST_P(SpikeByRatio, PassesStandsOrHurts) {
    const SpikeCase& c = GetParam();
    Rig rig;
    GameObject* spike = rig.place(c.prefab, {3, 0.5f});
    rig.start(c.ratio);
    // Height of the spike's upper face: 1.0 for the big one, 0.5 for the small one. The drop
    // height and the expected resting height both derive from it.
    const float top = std::string(c.prefab) == "BigSpike.json" ? 1.0f : 0.5f;
    rig.putPlayer(3, top + 0.3f);
    rig.frames(30);
    EXPECT_EQ(rig.hit(), c.outcome == Outcome::Hurt);
    // A hurt player's height is left unchecked; for that outcome the hit alone counts.
    if (c.outcome == Outcome::PassesThrough) {
        // Nothing held the player up, so its feet are on the floor at 0 and its centre is half its
        // height above, at 0.45.
        EXPECT_NEAR(rig.playerY(), Rig::kHalfHeight, 0.05f);
    } else if (c.outcome == Outcome::StandsOn) {
        // The centre rests half a player above the face: 1.45 on the big spike, 0.95 on the small
        // one.
        EXPECT_NEAR(rig.playerY(), top + Rig::kHalfHeight, 0.05f);
    }
    EXPECT_EQ(spriteOf(spike),
              itemSprite(std::string(c.prefab) == "BigSpike.json" ? "big_spike" : "small_spike",
                         c.ratio));
    EXPECT_TRUE(rig.errorsAbout(spike->path()).empty());
}

// Both spikes are listed at all five ratios. The small one does not follow the ratio steadily: it
// can be stood on at 1, is passed through at 2, is solid again at 4 and 8 and hurts at 16.
INSTANTIATE_TEST_SUITE_P(Spikes, SpikeByRatio,
                         ::testing::Values(SpikeCase{"BigSpike.json", 1, Outcome::PassesThrough},
                                           SpikeCase{"BigSpike.json", 2, Outcome::StandsOn},
                                           SpikeCase{"BigSpike.json", 4, Outcome::Hurt},
                                           SpikeCase{"BigSpike.json", 8, Outcome::Hurt},
                                           SpikeCase{"BigSpike.json", 16, Outcome::Hurt},
                                           SpikeCase{"SmallSpike.json", 1, Outcome::StandsOn},
                                           SpikeCase{"SmallSpike.json", 2, Outcome::PassesThrough},
                                           SpikeCase{"SmallSpike.json", 4, Outcome::StandsOn},
                                           SpikeCase{"SmallSpike.json", 8, Outcome::StandsOn},
                                           SpikeCase{"SmallSpike.json", 16, Outcome::Hurt}));

TEST(BigSpike, AHarmlessBlockHurtsAtTheNextStepOnceTheRatioMakesItSharp) {
    Rig rig;
    rig.place("BigSpike.json", {3, 0.5f});
    rig.start(2);
    // Feet at 1.1 let the player settle on the block's face at 1.0, so the touch exists before the
    // ratio changes.
    rig.putPlayer(3, 1.1f);
    rig.frames(30);
    ASSERT_FALSE(rig.hit());
    rig.ratio(4);
    // Two frames make one 0.02 s step. The player has not moved, so the hit must come from the
    // lasting touch and not from a new one.
    rig.frames(2);
    EXPECT_TRUE(rig.hit()) << "a lasting touch hurts on every step";
    EXPECT_EQ(rig.trace.of("hit").size(), 1u);
}

TEST(BigSpike, AnEmptyTableEntryLeavesItInvisibleButStillHurting) {
    Rig rig;
    // place() assigns whole fields, so the definition's sprites table becomes this single empty
    // entry; it is not merged with the prefab's own table.
    GameObject* spike =
        rig.place("BigSpike.json", {3, 0.5f}, {{"BigSpike", {{"sprites", {{"4", nullptr}}}}}});
    rig.start(16);
    // Reaches the empty entry through a change, so the missing look passes through the cross-fade
    // path and not just the first setting.
    rig.ratio(4);
    EXPECT_EQ(spriteOf(spike), "");
    rig.putPlayer(3, 1.3f);
    rig.frames(30);
    EXPECT_TRUE(rig.hit());
    EXPECT_TRUE(rig.errorsAbout(spike->path()).empty()) << "an empty entry is legal";
}

struct LaserCase {
    int ratio;
    bool hurts;
};
class LaserByRatio : public ::testing::TestWithParam<LaserCase> {};

TEST_P(LaserByRatio, HurtsOnlyAtEightAndSixteenWhileInside) {
    Rig rig;
    rig.place("LaserGate.json", {3, 1.5f});
    rig.start(GetParam().ratio);
    // Puts the player inside the beam directly; the sideways check below would show a push if the
    // laser had a solid collider.
    rig.putPlayer(3);
    rig.frames(20);
    EXPECT_EQ(rig.hit(), GetParam().hurts);
    EXPECT_NEAR(rig.playerX(), 3, 0.05f) << "a laser is never solid";
}
INSTANTIATE_TEST_SUITE_P(Lasers, LaserByRatio,
                         ::testing::Values(LaserCase{1, false}, LaserCase{2, false},
                                           LaserCase{4, false}, LaserCase{8, true},
                                           LaserCase{16, true}));

TEST(LaserGate, SwitchingToALiveRatioWhileInsideHurtsAtTheNextStep) {
    Rig rig;
    rig.place("LaserGate.json", {3, 1.5f});
    // The player enters while the laser is harmless at 4. The later change to 8 brings no new
    // entry, so the hit shows that being inside is enough, unlike lava.
    rig.start(4);
    rig.putPlayer(3);
    rig.frames(20);
    ASSERT_FALSE(rig.hit());
    rig.ratio(8);
    rig.frames(2);
    EXPECT_TRUE(rig.hit());
}

struct ThinGateCase {
    int threshold;
    int ratio;
    bool solid;
};
void PrintTo(const ThinGateCase& c, std::ostream* os) {
    *os << "threshold " << c.threshold << " at " << c.ratio;
}
class ThinGateByThreshold : public ::testing::TestWithParam<ThinGateCase> {};

// Solid means ratio > threshold, with equality letting the player through: threshold 4 blocks at 8
// and 16 and is open at 4, 2 and 1.
TEST_P(ThinGateByThreshold, IsSolidOnlyAboveItsThreshold) {
    const ThinGateCase& c = GetParam();
    Rig rig;
    GameObject* gate = rig.place("ThinGate.json", {3, 1.5f},
                                 {{"ThinGate", {{"disappearThreshold", c.threshold}}}});
    rig.start(c.ratio);
    // Read after the first notification and before the player walks, so a wrong collider state is
    // told apart from a wrong walk.
    EXPECT_EQ(gate->getComponent<engine::BoxCollider2D>()->enabled(), c.solid);
    // Walking into it from the left: a solid gate stops the player.
    rig.putPlayer(1);
    rig.move(1);
    // Long enough to get from x 1 past the gate at 3 when nothing is in the way; a shorter run
    // would make the open cases fail.
    rig.frames(30);
    if (c.solid)
        EXPECT_LT(rig.playerX(), 3);
    else
        EXPECT_GT(rig.playerX(), 3);
    EXPECT_FALSE(rig.hit());
}
// Threshold 0 lies below all five ratios, so the gate is solid even at 1. The pair 8 at 8 and 8 at
// 16 tests the boundary at another threshold.
INSTANTIATE_TEST_SUITE_P(ThinGates, ThinGateByThreshold,
                         ::testing::Values(ThinGateCase{4, 16, true}, ThinGateCase{4, 8, true},
                                           ThinGateCase{4, 4, false}, ThinGateCase{4, 2, false},
                                           ThinGateCase{4, 1, false}, ThinGateCase{0, 1, true},
                                           ThinGateCase{0, 16, true}, ThinGateCase{8, 8, false},
                                           ThinGateCase{8, 16, true}));

class LavaAtRatio : public ::testing::TestWithParam<int> {};

// Lava has no harmless ratio among the five, in contrast to the spikes and the laser.
TEST_P(LavaAtRatio, HurtsOnEntry) {
    Rig rig;
    rig.place("LavaTilemap.json", {3, 0.5f});
    rig.start(GetParam());
    rig.putPlayer(3);
    rig.frames(3);
    EXPECT_TRUE(rig.hit());
}
INSTANTIATE_TEST_SUITE_P(Lava, LavaAtRatio, ::testing::Values(1, 2, 4, 8, 16));

TEST(LavaTilemap, StayingOrAChangeWhileInsideDoesNotHurtOnlyANewEntryDoes) {
    Rig rig;
    rig.place("LavaTilemap.json", {3, 0.5f});
    // Must come before the player is moved in: with a ratio in force the entry itself would hurt,
    // as LavaAtRatio shows.
    GameData::Instance().resolutionRatio = 0;  // before the level's first notification
    rig.putPlayer(3);
    rig.frames(5);
    // Neither the first notification nor the change to 8 counts as an entry, so a player already
    // inside stays unhurt through both.
    rig.start(16);
    rig.frames(10);
    rig.ratio(8);
    rig.frames(10);
    EXPECT_FALSE(rig.hit()) << "the player entered before any ratio was set";
    rig.putPlayer(8);
    // These frames let the physics see the player outside. Moved away and back with no frame
    // between, it would never have left, and there would be no new entry.
    rig.frames(5);
    rig.putPlayer(3);
    rig.frames(3);
    EXPECT_TRUE(rig.hit());
}

// ---- the element pattern ------------------------------------------------------------------

TEST(ElementPattern, TheFirstNotificationSetsLookAndColliderWithoutAGhost) {
    Rig rig;
    GameObject* spike = rig.place("BigSpike.json", {3, 0.5f});
    GameObject* ghost = spike->findChild("TransitionShower");
    rig.start(1);
    EXPECT_EQ(spriteOf(spike), itemSprite("big_spike", 1));
    // At 1 the big spike's collider is off, which is why the player falls through it in the spike
    // table.
    EXPECT_FALSE(spike->getComponent<engine::BoxCollider2D>()->enabled());
    EXPECT_FALSE(ghost->activeSelf());
    // No task belongs to the element, so the first look was set directly and not faded in.
    EXPECT_EQ(rig.t.rt.tasks().countFor(spike->getComponent<BigSpike>()), 0);
}

TEST(ElementPattern, AChangeFadesTheGhostOutAndTheElementInOver25Steps) {
    Rig rig;
    GameObject* laser = rig.place("LaserGate.json", {3, 1.5f});
    GameObject* ghost = laser->findChild("TransitionShower");
    rig.start(16);
    rig.ratio(8);
    EXPECT_EQ(spriteOf(laser), itemSprite("laser_gate_3", 8));
    // The ghost takes over the look being left, 16, while the element already shows 8 and fades in
    // over it.
    EXPECT_EQ(spriteOf(ghost), itemSprite("laser_gate_3", 16));
    EXPECT_TRUE(ghost->activeSelf());
    EXPECT_FLOAT_EQ(alphaOf(ghost), 1.0f - 0.04f) << "the first step runs inside the change";
    EXPECT_FLOAT_EQ(alphaOf(laser), 0.04f);
    // With the step made inside the change this makes 25 steps of 0.04, a full fade. The bounds
    // are inequalities because adding 0.04 repeatedly in floating point need not land exactly on 0
    // or 1.
    rig.steps(24);
    EXPECT_TRUE(ghost->activeSelf());
    EXPECT_LE(alphaOf(ghost), 0.0f);
    EXPECT_GE(alphaOf(laser), 1.0f);
    rig.steps(1);
    EXPECT_FALSE(ghost->activeSelf()) << "hidden at the 26th check";
}

TEST(ElementPattern, AChangeDuringAFadeAbandonsIt) {
    Rig rig;
    GameObject* spike = rig.place("BigSpike.json", {3, 0.5f});
    GameObject* ghost = spike->findChild("TransitionShower");
    auto* element = spike->getComponent<BigSpike>();
    rig.start(16);
    rig.ratio(8);
    rig.steps(3);
    // Four steps have run, one inside the change and three here: 1 - 4 * 0.04 = 0.84.
    EXPECT_NEAR(alphaOf(ghost), 0.84f, 1e-5f);
    rig.ratio(2);
    EXPECT_EQ(rig.t.rt.tasks().countFor(element), 1) << "one fade at a time";
    // The ghost drops 16 and takes 8, although 8 had only reached an alpha of about 0.16 when the
    // second change came.
    EXPECT_EQ(spriteOf(ghost), itemSprite("big_spike", 8)) << "the newer previous look";
    EXPECT_FLOAT_EQ(alphaOf(ghost), 0.96f) << "from full strength again";
    EXPECT_FLOAT_EQ(alphaOf(spike), 0.04f);
    EXPECT_EQ(spriteOf(spike), itemSprite("big_spike", 2));
    EXPECT_TRUE(spike->getComponent<engine::BoxCollider2D>()->enabled())
        << "the rules switch at the change, not with the fade";
    // Counted from the second change: its own first step and these 25 make the 26 after which the
    // ghost is hidden. An abandoned fade still running would disturb this count.
    rig.steps(25);
    EXPECT_FALSE(ghost->activeSelf());
}

TEST(ElementPattern, PauseHoldsAFade) {
    Rig rig;
    GameObject* gate = rig.place("ThinGate.json", {3, 1.5f});
    rig.start(16);
    rig.ratio(4);
    rig.steps(2);
    // Taken partway, after three steps at about 0.12, so there is room both to stay put and to
    // rise.
    const float held = alphaOf(gate);
    rig.t.rt.time().setTimeScale(0);
    // Twenty frames pass with time stopped, enough for ten steps if the fade counted frames
    // instead of scaled time.
    rig.steps(10);
    EXPECT_FLOAT_EQ(alphaOf(gate), held);
    rig.t.rt.time().setTimeScale(1);
    rig.steps(2);
    // Only a rise is required: the fade resumes from where it was held, without tying the test to
    // the exact step on which it does.
    EXPECT_GT(alphaOf(gate), held);
}

}  // namespace
