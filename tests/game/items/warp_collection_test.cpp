// Warp gates and level collectibles.
#include <gtest/gtest.h>

#include "Items/WarpGate.h"
#include "LevelCollection.h"
#include "engine/animation/animator.h"
#include "items_rig.h"

using namespace items_test;

namespace {

// Gates A at x 5 and B at x 15 that name each other; B's area may be shifted off its position.
struct WarpLevel {
    // The shift is the offset of B's collider: with 3 its area is centred on x 18, while arrivals
    // still land on x 15. The two gates name each other, so they are placed in one call.
    explicit WarpLevel(float bAreaShift = 0) {
        group = rig.placeAll(Json::array(
            {Rig::instance("WarpGate.json", "WarpA", {5, 0.8f},
                           {{{"type", "WarpGate"}, {"warpGateTarget", "@WarpB"}}}),
             Rig::instance("WarpGate.json", "WarpB", {15, 0.8f},
                           {{{"type", "WarpGate"}, {"warpGateTarget", "@WarpA"}},
                            {{"type", "BoxCollider2D"}, {"offset", {bAreaShift, 0}}}})}));
        rig.start(16);
    }
    WarpGate& gate(const char* name) { return *group->findChild(name)->getComponent<WarpGate>(); }
    /// Puts the player somewhere and lets the physics catch up.
    void at(float x) {
        rig.putPlayer(x);
        rig.frames(6);
    }
    Rig rig;
    GameObject* group = nullptr;
};

// The warp itself puts the partner to rest; without that, arriving inside B would send the player
// straight back to A. Leaving B makes it usable again, so the return trip needs a step out to x 20
// and a new entry at 15.
TEST(WarpGate, SendsThePlayerToItsPartnerAndBackOneEntryAtATime) {
    WarpLevel l;
    EXPECT_TRUE(l.gate("WarpA").canUse) << "usable from its first frame on";
    l.at(5);
    EXPECT_NEAR(l.rig.playerX(), 15, 0.1f);
    EXPECT_FALSE(l.gate("WarpB").canUse) << "the partner rests while the player is in it";
    EXPECT_TRUE(l.gate("WarpA").canUse);
    l.rig.frames(30);
    EXPECT_NEAR(l.rig.playerX(), 15, 0.1f) << "no bounce back";

    l.at(20);  // out of B
    EXPECT_TRUE(l.gate("WarpB").canUse);
    l.at(15);
    EXPECT_NEAR(l.rig.playerX(), 5, 0.1f);
    EXPECT_FALSE(l.gate("WarpA").canUse);
    EXPECT_EQ(l.rig.trace.of("warp"),
              (std::vector<std::string>{"warp from=WarpA to=WarpB", "warp from=WarpB to=WarpA"}));
}

// B is put to rest by the arrival at x 15, outside its area. The first visit to 18 therefore sends
// nobody, leaving for 22 makes it usable, and only the second visit to 18 warps back to A at 5.
TEST(WarpGate, APartnerWhoseAreaMissesItsPositionRestsUntilWalkedIntoAndOut) {
    WarpLevel l(3);  // B's area is at x 18, away from where the player lands
    l.at(5);
    EXPECT_NEAR(l.rig.playerX(), 15, 0.1f);
    l.rig.frames(10);
    EXPECT_FALSE(l.gate("WarpB").canUse) << "never entered, so never left";
    l.at(18);
    EXPECT_NEAR(l.rig.playerX(), 18, 0.1f) << "a resting gate sends nobody";
    l.at(22);
    EXPECT_TRUE(l.gate("WarpB").canUse);
    l.at(18);
    EXPECT_NEAR(l.rig.playerX(), 5, 0.1f);
}

TEST(WarpGate, SetCanUseForcesEitherState) {
    WarpLevel l;
    // Goes through the registry by name with a boolean argument, so the operation has to be
    // registered under this name and take a bool.
    engine::Registry::call(l.gate("WarpA"), "SetCanUse", engine::OpArg::ofBool(false));
    l.at(5);
    EXPECT_NEAR(l.rig.playerX(), 5, 0.1f);
}

// ---- collectibles ----------------------------------------------------------------------

struct CollectLevel {
    // The item is placed before the start, so its first frame already runs at startRatio.
    explicit CollectLevel(int startRatio, const char* number = "7") {
        item = place(number);
        rig.start(startRatio);
    }
    GameObject* place(const char* number, float x = 3) {
        return rig.place("LevelCollection.json", {x, 0.5f},
                         {{"LevelCollection", {{"LevelCollectionNumber", number}}}});
    }
    bool visible() {
        // Both are needed: an enabled Animator, and a sprite that is actually there.
        return item->getComponent<engine::Animator>()->enabled() && spriteOf(item) != "";
    }
    Rig rig;
    GameObject* item = nullptr;
};

class CollectibleBelowSixteen : public ::testing::TestWithParam<int> {};

TEST_P(CollectibleBelowSixteen, IsInvisibleAndUntakeableUntilTheSwitchToSixteen) {
    CollectLevel l(GetParam());
    // The id is kept because taking the item destroys it; afterwards only a lookup by id is valid,
    // not the item pointer.
    const std::uint64_t id = l.item->id();
    l.rig.putPlayer(3);
    l.rig.frames(20);
    EXPECT_FALSE(l.visible());
    EXPECT_FALSE(l.item->findChild("Indicator")->activeSelf());
    // The preference is named "LC" plus the collectible's number and reads 0 until it is taken.
    EXPECT_EQ(l.rig.t.rt.prefs().getInt("LC7", 0), 0);

    // The player has been standing on the item since before the change, so the overlap that
    // already exists has to count.
    l.rig.ratio(16);
    l.rig.frames(1);
    EXPECT_EQ(l.rig.t.rt.objectById(id), nullptr) << "taken at the next physics step";
    EXPECT_EQ(l.rig.t.rt.prefs().getInt("LC7", 0), 1);
    EXPECT_EQ(l.rig.trace.sounds("14"), 1);
    EXPECT_EQ(l.rig.trace.of("collect"), std::vector<std::string>{"collect number=7"});
}
INSTANTIATE_TEST_SUITE_P(Collectibles, CollectibleBelowSixteen, ::testing::Values(1, 2, 4, 8));

TEST(LevelCollection, AtSixteenItShowsAndIsHintedAt) {
    // Starts at 8 so that the look comes from the change to 16, and never puts the player on the
    // item, which would take it.
    CollectLevel l(8);
    l.rig.ratio(16);
    l.rig.frames(1);
    EXPECT_TRUE(l.visible());
    EXPECT_TRUE(l.item->findChild("Indicator")->activeSelf());
}

TEST(LevelCollection, OnceTakenItIsGoneForGoodWithEveryCopyOfItsNumber) {
    CollectLevel l(16);
    l.rig.putPlayer(3);
    l.rig.frames(5);
    ASSERT_EQ(l.rig.t.rt.prefs().getInt("LC7", 0), 1);
    // The next visit: the same number, here or elsewhere in the level, is gone on its first
    // frame; another number stays.
    GameObject* again = l.place("7");
    GameObject* twin = l.place("7", 10);
    GameObject* other = l.place("8", 12);
    // Read before the frame runs, as two of the three objects are gone after it.
    const std::uint64_t ids[] = {again->id(), twin->id(), other->id()};
    l.rig.frames(1);
    EXPECT_EQ(l.rig.t.rt.objectById(ids[0]), nullptr);
    EXPECT_EQ(l.rig.t.rt.objectById(ids[1]), nullptr);
    EXPECT_NE(l.rig.t.rt.objectById(ids[2]), nullptr);
    // The new copy at x 3 lies where the player stands. The count staying at 1 shows that it
    // vanished because its number is remembered, not by being taken a second time.
    EXPECT_EQ(l.rig.trace.sounds("14"), 1);
}

}  // namespace
