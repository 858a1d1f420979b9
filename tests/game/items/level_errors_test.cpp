// Broken level data: an element without its ghost, a part, a reference or a player reports one
// clear error naming it and what is missing, and stays inert instead of crashing; a ratio
// missing from a sprite table is reported once and shows nothing.
#include <gtest/gtest.h>

#include "Items/BigSpike.h"
#include "engine/animation/animator.h"
#include "items_rig.h"

using namespace items_test;

namespace {

// Edits an object's JSON before it is placed. Only the first child of that name goes, and the
// function returns at once because erase invalidates the iterator; a name that is not found
// changes nothing.
void dropChild(Json& object, const std::string& name) {
    auto& kids = object["children"];
    for (auto it = kids.begin(); it != kids.end(); ++it)
        if ((*it)["name"] == name) {
            kids.erase(it);
            return;
        }
}
// Works as dropChild does, but matches on the component's type and so removes just the first
// component of that type.
void dropComponent(Json& object, const std::string& type) {
    auto& list = object["components"];
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)["type"] == type) {
            list.erase(it);
            return;
        }
}

// A case is broken in one of three ways: by edit, by withPlayer being false, or, with an empty
// edit and a player, by placing the prefab without the reference it needs. The message is compared
// as a whole, not as a part.
struct BrokenCase {
    const char* label;
    const char* prefab;
    bool withPlayer;
    std::function<void(Json&)> edit;
    const char* message;
};
// GoogleTest finds this by argument-dependent lookup and prints the label for a failing case,
// where it would otherwise dump the struct's bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.label;
}

class BrokenElement : public ::testing::TestWithParam<BrokenCase> {};

// Puts the broken element where a working one would act: the player is set on it and stays while
// the ratio changes. One error in total, and no event in the trace, shows that the element neither
// acts nor repeats its report.
TEST_P(BrokenElement, ReportsOnceAndStaysInert) {
    const BrokenCase& c = GetParam();
    Rig rig(c.withPlayer);
    GameObject* element = rig.place(c.prefab, {3, 0.5f}, {}, "Broken", c.edit);
    ASSERT_NE(element, nullptr);
    auto* sr = element->getComponent<engine::SpriteRenderer>();
    // Read before the start, so this is the sprite from the level data. An element may have no
    // SpriteRenderer, in which case there is no look to compare.
    const auto levelLook = sr ? sr->sprite() : nullptr;
    rig.start(16);
    if (c.withPlayer) rig.putPlayer(3);
    // The rig starts at 16, so each of the four values is a real change. Ten frames run before
    // each one and after the last, which gives contact at 16, 8 and 4.
    for (int r : {8, 16, 4, 16}) {
        rig.frames(10);
        rig.ratio(r);
    }
    rig.frames(10);

    const auto errors = rig.errorsAbout("Broken");
    // ASSERT, because the next line reads errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], c.message);
    for (const char* ev : {"hit", "key", "unlock", "circuit", "warp", "collect", "sound"})
        EXPECT_TRUE(rig.trace.of(ev).empty()) << ev;
    // Elements with an Animator are left out, since their sprite need not stay the one read at the
    // start.
    if (sr && !element->getComponent<engine::Animator>()) {
        EXPECT_EQ(sr->sprite(), levelLook) << "the look stays the level data's";
    }
}

// Edits that use a number, such as children[0] or components[2], rely on the order inside the
// prefab file, so reordering a prefab changes what they break. The silver key lacks two things at
// once, the dropped Indicator and a silverLock that was never set, and both must appear in a
// single message.
INSTANTIATE_TEST_SUITE_P(
    Elements, BrokenElement,
    ::testing::Values(
        BrokenCase{"spike without ghost", "BigSpike.json", true,
                   [](Json& o) { dropChild(o, "TransitionShower"); },
                   "BigSpike \"Broken\" needs the ghost child \"TransitionShower\" (shows the old "
                   "look in a fade); it does nothing in this level"},
        BrokenCase{"ghost without renderer", "LaserGate.json", true,
                   [](Json& o) { o["children"][0]["components"] = Json::array(); },
                   "LaserGate \"Broken\" needs a SpriteRenderer on its ghost "
                   "\"TransitionShower\"; it does nothing in this level"},
        BrokenCase{"spike without player",
                   "SmallSpike.json",
                   false,
                   {},
                   "SmallSpike \"Broken\" needs a Player in the scene; it does nothing in this "
                   "level"},
        BrokenCase{"thin gate without collider", "ThinGate.json", true,
                   [](Json& o) { dropComponent(o, "BoxCollider2D"); },
                   "ThinGate \"Broken\" needs a BoxCollider2D on its own object (its solid "
                   "body); it does nothing in this level"},
        BrokenCase{"lava without player",
                   "LavaTilemap.json",
                   false,
                   {},
                   "LavaTilemap \"Broken\" needs a Player in the scene; it does nothing in this "
                   "level"},
        BrokenCase{"key without door",
                   "Key.json",
                   true,
                   {},
                   "Key \"Broken\" needs its lockedDoor (the door this key opens); it does "
                   "nothing in this level"},
        BrokenCase{"silver key without indicator", "SilverKey.json", true,
                   [](Json& o) { dropChild(o, "Indicator"); },
                   "SilverKey \"Broken\" needs the child \"Indicator\" (the hint shown at ratio "
                   "16) and its silverLock (the silver lock this key opens); it does nothing in "
                   "this level"},
        BrokenCase{"door without capsule", "LockedDoor.json", true,
                   [](Json& o) { dropComponent(o, "CapsuleCollider2D"); },
                   "LockedDoor \"Broken\" needs a CapsuleCollider2D on its own object (one of "
                   "its two colliders); it does nothing in this level"},
        BrokenCase{"silver lock without gate", "SilverLock.json", true,
                   [](Json& o) { o["components"][2]["isNeedkey"] = false; },
                   "SilverLock \"Broken\" needs its mechanicalGate (the gate whose key lock it "
                   "releases) and its circuit (the circuit it has check itself again); it does "
                   "nothing in this level"},
        BrokenCase{"circuit without gate",
                   "Circuit.json",
                   true,
                   {},
                   "Circuit \"Broken\" needs its mechanicalGate (the gate it drives); it does "
                   "nothing in this level"},
        BrokenCase{"warp gate without partner",
                   "WarpGate.json",
                   true,
                   {},
                   "WarpGate \"Broken\" needs its warpGateTarget (the gate it sends the player "
                   "to); it does nothing in this level"},
        BrokenCase{"collectible without number",
                   "LevelCollection.json",
                   true,
                   {},
                   "LevelCollection \"Broken\" needs its LevelCollectionNumber (the number it "
                   "is remembered by); it does nothing in this level"}));

TEST(BrokenElement, ARatioMissingFromATableIsReportedOnceAndShowsNothing) {
    Rig rig;
    GameObject* spike = rig.place("BigSpike.json", {3, 0.5f}, {}, "Spike");
    // The entry is removed before the start, while the spike still has its entry for 16. The gap
    // is therefore met only when the ratio changes to 4.
    spike->getComponent<BigSpike>()->sprites.erase(4);
    rig.start(16);
    rig.ratio(4);
    EXPECT_EQ(spriteOf(spike), "");
    // The ghost takes the look being left, here the present one of 16.
    EXPECT_EQ(spriteOf(spike->findChild("TransitionShower")), itemSprite("big_spike", 16));
    rig.ratio(16);
    // Now the look being left is the missing one of 4, so the ghost must accept an empty look as
    // well.
    EXPECT_EQ(spriteOf(spike->findChild("TransitionShower")), "") << "the ghost shows nothing too";
    // The second visit to 4 meets the same gap again; the list below still holds one error, so the
    // report is made once and not per change.
    rig.ratio(4);
    EXPECT_EQ(rig.errorsAbout("Spike"),
              std::vector<std::string>{"BigSpike \"Spike\": its table \"sprites\" has no entry "
                                       "for ratio 4; it shows nothing there"});
    // The ratio is still 4 and the spike shows no sprite, yet touching it must hurt: what it does
    // depends on the ratio, not on having a picture.
    rig.putPlayer(3, 1.3f);
    rig.frames(30);
    EXPECT_TRUE(rig.hit()) << "its rules still follow the ratio";
}

}  // namespace
