// Gold keys and doors, and the key floaters the player shows while a key is carried.
#include <gtest/gtest.h>

#include "Items/Key.h"
#include "Items/KeyFloater.h"
#include "Items/LockedDoor.h"
#include "engine/physics/capsule_collider.h"
#include "items_rig.h"

using namespace items_test;

namespace {

// A key on the floor at x 3 and its door at x 6; further pairs at x 9 / 12 when asked.
struct KeyLevel {
    // Pair i puts its key at x 3 + 6i and its door at x 6 + 6i, so with two pairs Key2 stands at 9
    // and Door2 at 12. Names count from 1 while i counts from 0.
    explicit KeyLevel(int pairs = 1) {
        Json all = Json::array();
        for (int i = 0; i < pairs; ++i) {
            const std::string n = std::to_string(i + 1);
            all.push_back(Rig::instance("LockedDoor.json", "Door" + n, {6.0f + 6 * i, 1}));
            all.push_back(Rig::instance("Key.json", "Key" + n, {3.0f + 6 * i, 0.5f},
                                        {{{"type", "Key"}, {"lockedDoor", "@Door" + n}}}));
        }
        // Keys and doors go in with one call because a key names its door by "@Door" plus its
        // number, a reference to another object of the same batch.
        group = rig.placeAll(all);
    }
    GameObject* obj(const std::string& name) { return group->findChild(name); }
    // Dereferences what obj() finds without a check, as door() does, so n must be a placed pair:
    // from 1 up to the constructor's pairs.
    Key& key(int n = 1) { return *obj("Key" + std::to_string(n))->getComponent<Key>(); }
    LockedDoor& door(int n = 1) {
        return *obj("Door" + std::to_string(n))->getComponent<LockedDoor>();
    }
    GameObject* gold() { return rig.floater("KeyFloaterGold"); }
    /// Takes the first key at 16, standing on it.
    void takeKey() {
        rig.putPlayer(3);
        // The key is taken by contact, not by the move itself, so frames have to run before used
        // can change.
        rig.frames(3);
        // ASSERT returns from this helper only; after a failure the calling test still goes on.
        ASSERT_TRUE(key().used);
    }
    /// Walks right from x 4 into the first door for a second.
    void walkIntoDoor() {
        // The start lies past the first key at 3 and short of its door at 6, so the walk cannot
        // pick up the key on its way.
        rig.putPlayer(4);
        rig.move(1);
        rig.frames(60);
        // Releases the walk input, so later frames of the test do not keep pushing the player.
        rig.move(0);
    }

    Rig rig;
    GameObject* group = nullptr;
};

class KeyBelowSixteen : public ::testing::TestWithParam<int> {};

// The player is put on the key once and never moved again, so the taking at 16 has to work for a
// contact that began at a lower ratio, without a new entry.
TEST_P(KeyBelowSixteen, CannotBeTakenUntilTheSwitchToSixteenThenAtTheNextStep) {
    KeyLevel l;
    l.rig.start(GetParam());
    l.rig.putPlayer(3);
    l.rig.frames(20);
    EXPECT_FALSE(l.key().used);
    EXPECT_FALSE(l.door().hasKey);
    EXPECT_FALSE(l.gold()->activeSelf());
    EXPECT_FALSE(l.obj("Key1")->findChild("Indicator")->activeSelf());
    EXPECT_EQ(l.rig.trace.sounds("14"), 0);

    l.rig.ratio(16);
    EXPECT_FALSE(l.key().used) << "taken by the contact, not by the change";
    EXPECT_TRUE(l.obj("Key1")->findChild("Indicator")->activeSelf());
    l.rig.frames(2);
    EXPECT_TRUE(l.key().used);
    EXPECT_TRUE(l.door().hasKey);
    EXPECT_TRUE(l.gold()->activeSelf());
    EXPECT_EQ(l.rig.trace.sounds("14"), 1);
    // Comparing the whole list also rules out a second "key" event.
    EXPECT_EQ(l.rig.trace.of("key"), std::vector<std::string>{"key name=Key1 colour=gold"});
    EXPECT_EQ(spriteOf(l.obj("Key1")), itemSprite("key_gold", "taken", 16));
}
INSTANTIATE_TEST_SUITE_P(Keys, KeyBelowSixteen, ::testing::Values(1, 2, 4, 8));

TEST(Key, TheIndicatorStaysAfterTakingUntilTheNextChange) {
    KeyLevel l;
    l.rig.start(16);
    GameObject* indicator = l.obj("Key1")->findChild("Indicator");
    EXPECT_TRUE(indicator->activeSelf());
    l.takeKey();
    EXPECT_TRUE(indicator->activeSelf());
    // 8 hides the hint. Going back to 16 would show it again for an untaken key, so the last
    // change tells a taken key from an untaken one.
    l.rig.ratio(8);
    EXPECT_FALSE(indicator->activeSelf());
    l.rig.ratio(16);
    EXPECT_FALSE(indicator->activeSelf()) << "a taken key is no longer hinted at";
    EXPECT_EQ(spriteOf(l.obj("Key1")), itemSprite("key_gold", "taken", 16));
    EXPECT_EQ(l.rig.trace.sounds("14"), 1) << "taken once";
}

class DoorAtRatio : public ::testing::TestWithParam<int> {};

TEST_P(DoorAtRatio, OpensAtAnyRatioOnceItsKeyIsTaken) {
    KeyLevel l;
    // Starts at 16 whatever the parameter is, because the key can only be taken there; the ratio
    // under test is set afterwards.
    l.rig.start(16);
    l.takeKey();
    l.rig.ratio(GetParam());
    l.rig.steps(26);
    // The player still stands at the key here: carrying it does not open the door, only walking
    // into the door does.
    EXPECT_TRUE(l.door().locked);
    l.walkIntoDoor();
    EXPECT_FALSE(l.door().locked);
    EXPECT_FALSE(l.door().boxCollider1->enabled());
    EXPECT_FALSE(l.door().boxCollider2->enabled());
    // The door stands at x 6, so a player beyond 7 has passed it, which needs both colliders
    // switched off.
    EXPECT_GT(l.rig.playerX(), 7) << "walked through";
    EXPECT_EQ(l.rig.trace.sounds("9"), 1);
    EXPECT_FALSE(l.gold()->activeSelf());
    EXPECT_EQ(spriteOf(l.obj("Door1")), itemSprite("locked_door", "open", GetParam()));
    EXPECT_EQ(l.rig.trace.of("unlock"), std::vector<std::string>{"unlock name=Door1 kind=door"});
}
INSTANTIATE_TEST_SUITE_P(Doors, DoorAtRatio, ::testing::Values(1, 2, 4, 8, 16));

TEST(LockedDoor, WithoutItsKeyItBlocksTheWay) {
    KeyLevel l;
    l.rig.start(16);
    l.walkIntoDoor();
    EXPECT_TRUE(l.door().locked);
    // Stopped at least half a unit short of the door's position at x 6, on the same walk that gets
    // through with the key.
    EXPECT_LT(l.rig.playerX(), 5.5f);
    EXPECT_EQ(l.rig.trace.sounds("9"), 0);
}

TEST(LockedDoor, ADoorNeedingNoKeyOpensOnItsFirstFrameAndKeepsItsColliders) {
    Rig rig;
    rig.start(16);
    // The floater is shown by hand, as no key is taken here. Without this the later check that it
    // is hidden would pass even if the door did nothing to it.
    rig.entity->EnableKeyFloaterGold(true);
    GameObject* door =
        rig.place("LockedDoor.json", {6, 1}, {{"LockedDoor", {{"isNeedkey", false}}}});
    auto& d = *door->getComponent<LockedDoor>();
    EXPECT_TRUE(d.locked);
    rig.frames(1);
    EXPECT_FALSE(d.locked);
    EXPECT_EQ(rig.trace.sounds("9"), 1);
    EXPECT_EQ(spriteOf(door), itemSprite("locked_door", "open", 16));
    EXPECT_FALSE(rig.floater("KeyFloaterGold")->activeSelf());
    EXPECT_TRUE(d.boxCollider1->enabled());
    EXPECT_TRUE(d.boxCollider2->enabled());
    rig.putPlayer(4);
    rig.move(1);
    rig.frames(60);
    EXPECT_LT(rig.playerX(), 5.5f) << "only the touch with the key removes the colliders";
}

// Both keys are gold and share one floater. Key1 is taken at x 3 and Key2 at x 9, then the player
// goes back to x 4 and opens Door1 only; Door2 keeps its own hasKey, which the floater no longer
// reflects.
TEST(LockedDoor, OneFloaterPerColourIsHiddenByTheFirstDoorThatOpens) {
    KeyLevel l(2);
    l.rig.start(16);
    l.takeKey();
    l.rig.putPlayer(9);
    l.rig.frames(3);
    ASSERT_TRUE(l.key(2).used);
    EXPECT_TRUE(l.gold()->activeSelf());
    l.walkIntoDoor();
    ASSERT_FALSE(l.door(1).locked);
    EXPECT_TRUE(l.door(2).locked);
    EXPECT_TRUE(l.door(2).hasKey);
    EXPECT_FALSE(l.gold()->activeSelf()) << "although the second key is still carried";
}

// ---- the floater ----------------------------------------------------------------------

struct PullCase {
    // The expected force follows from these four. Across, it is the part of the gap beyond
    // maxDistance times xScaler, signed towards the player; upwards, it is (player.y + floatHeight
    // - floater.y) times yScaler.
    float maxDistance, xScaler, yScaler, floatHeight;
    engine::Vec2 player, floater, force;
};
class FloaterPull : public ::testing::TestWithParam<PullCase> {};

TEST_P(FloaterPull, SpringsTowardsAPointAboveThePlayer) {
    const PullCase& c = GetParam();
    // The floater is built bare, without a rig or a scene, so PullForce has to get its result from
    // these four fields and the two positions.
    KeyFloater f;
    f.maxDistance = c.maxDistance;
    f.xScaler = c.xScaler;
    f.yScaler = c.yScaler;
    f.floatHeight = c.floatHeight;
    const engine::Vec2 got =
        f.PullForce({c.player.x, c.player.y, 0}, {c.floater.x, c.floater.y, 0});
    EXPECT_FLOAT_EQ(got.x, c.force.x);
    EXPECT_FLOAT_EQ(got.y, c.force.y);
}
INSTANTIATE_TEST_SUITE_P(
    Floaters, FloaterPull,
    ::testing::Values(
        // Within maxDistance: no horizontal pull, only towards floatHeight above the player.
        PullCase{1, 10, 2, 1.5f, {0, 0}, {0.5f, 1}, {0, 1}},
        // Beyond it, by the excess, on either side.
        PullCase{1, 10, 2, 1.5f, {0, 0}, {3, 1.5f}, {-20, 0}},
        PullCase{1, 10, 2, 1.5f, {5, 2}, {1, 4}, {30, -1}},
        // maxDistance 0: the full gap.
        PullCase{0, 10, 0, 0, {2, 0}, {0, 0}, {20, 0}},
        // No scalers: no pull at all.
        PullCase{0, 0, 0, 1.5f, {9, 9}, {0, 0}, {0, 0}}));

TEST(KeyFloater, FollowsThePlayerWhileShown) {
    KeyLevel l;
    l.rig.start(16);
    l.takeKey();
    auto& f = *l.gold()->getComponent<KeyFloater>();
    // The jump from x 3 to x -6 leaves the floater well outside maxDistance; 180 frames give it
    // time to catch up and settle.
    l.rig.putPlayer(-6);
    l.rig.frames(180);
    const Vec3 at = l.gold()->transform.position();
    // Within maxDistance there is no sideways pull, so the floater may rest anywhere in that span.
    // The height is pulled towards one exact value, so the next check allows only the 0.2 of
    // slack.
    EXPECT_NEAR(at.x, l.rig.playerX(), f.maxDistance + 0.2f);
    EXPECT_NEAR(at.y, l.rig.playerY() + f.floatHeight, 0.2f);
}

TEST(KeyFloater, AHiddenFloaterTakesEachLookWithoutFading) {
    KeyLevel l;
    l.rig.start(16);
    l.takeKey();
    l.rig.ratio(8);
    GameObject* ghost = l.gold()->findChild("TransitionShower");
    EXPECT_TRUE(ghost->activeSelf()) << "a shown floater fades";
    // During the fade the ghost carries the look being left, that of 16, although the ratio is
    // already 8.
    EXPECT_EQ(spriteOf(ghost), itemSprite("key_floater_gold", 16));
    l.rig.steps(26);
    // Opening the door is what hides the floater, which sets up the second half of the test.
    l.walkIntoDoor();
    ASSERT_FALSE(l.gold()->activeSelf());
    auto* floater = l.gold()->getComponent<KeyFloater>();
    l.rig.ratio(4);
    EXPECT_EQ(spriteOf(l.gold()), itemSprite("key_floater_gold", 4));
    EXPECT_FALSE(ghost->activeSelf());
    // Besides the inactive ghost, no task may be left running for the hidden floater.
    EXPECT_EQ(l.rig.t.rt.tasks().countFor(floater), 0);
    l.rig.entity->EnableKeyFloaterGold(true);
    EXPECT_EQ(spriteOf(l.gold()), itemSprite("key_floater_gold", 4)) << "shown in the current look";
}

}  // namespace
