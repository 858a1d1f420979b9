// The silver key, the silver lock, the circuit and the mechanical gate, handing state to one
// another in one small level: key at x 3, lock at x 6, gate at x 9, the circuit's wires as ten
// one-cell tilemaps ("Off16" ... "On1").
#include "Items/Circuit.h"

#include <gtest/gtest.h>

#include "Items/MechanicalGate.h"
#include "Items/SilverKey.h"
#include "Items/SilverLock.h"
#include "engine/render/tilemap.h"
#include "items_rig.h"

using namespace items_test;

namespace {

// Builds a level from JSON entries that name one another by "@id", then drives it with ratio
// changes and player moves and reads back active wires, the gate's collider, sprites and trace
// lines. Control runs from the key to the lock, from the lock to the circuit and the gate, and
// from the circuit to the gate. A test builds a CircuitLevel, calls start() to send the first
// ratio, and may then call openLockAt(), which releases the key lock. Ratio changes go through the
// shared GameData, so a test can check what holds at the change itself before running frames for
// the fade.
const int kRatios[] = {16, 8, 4, 2, 1};

struct CircuitLevel {
    // Both arguments are fields laid over the default definitions: gateFields becomes the gate's
    // component entry, circuitFields is merged into the circuit's. Left empty, they give the plain
    // level.
    explicit CircuitLevel(const Json& gateFields = Json::object(),
                          const Json& circuitFields = Json::object()) {
        Json all = Json::array();
        Json off = Json::object(), on = Json::object();
        for (int r : kRatios) {
            for (const char* kind : {"Off", "On"}) {
                const std::string name = kind + std::to_string(r);
                all.push_back(
                    {{"name", name},
                     {"id", name},
                     {"components",
                      {{{"type", "Tilemap"}, {"width", 1}, {"height", 1}, {"tiles", {1}}}}}});
            }
            // "@Off16" refers to the object whose id is "Off16", so the ids above and these table
            // values must be built from the same ratio text.
            off[std::to_string(r)] = "@Off" + std::to_string(r);
            on[std::to_string(r)] = "@On" + std::to_string(r);
        }
        Json gate = gateFields;
        gate["type"] = "MechanicalGate";
        all.push_back(Rig::instance("MechanicalGate.json", "Gate", {9, 1.5f}, Json::array({gate})));
        Json circuit = {{"type", "Circuit"},
                        {"disconnectedTilemaps", off},
                        {"connectedTilemaps", on},
                        {"mechanicalGate", "@Gate"}};
        // Merging nested objects lets a test change one table entry: {"disconnectedTilemaps":
        // {"8": null}} replaces entry 8 and keeps the other four. Without the flag the whole table
        // would be replaced.
        circuit.update(circuitFields, /*merge_objects=*/true);
        all.push_back(Rig::instance("Circuit.json", "Circuit", {9, 4}, Json::array({circuit})));
        all.push_back(Rig::instance(
            "SilverLock.json", "Lock", {6, 0.6f},
            {{{"type", "SilverLock"}, {"mechanicalGate", "@Gate"}, {"circuit", "@Circuit"}}}));
        all.push_back(Rig::instance("SilverKey.json", "SilverKey", {3, 0.5f},
                                    {{{"type", "SilverKey"}, {"silverLock", "@Lock"}}}));
        group = rig.placeAll(all);
    }
    GameObject* obj(const std::string& name) { return group->findChild(name); }
    Circuit& circuit() { return *obj("Circuit")->getComponent<Circuit>(); }
    MechanicalGate& gate() { return *obj("Gate")->getComponent<MechanicalGate>(); }
    SilverLock& lock() { return *obj("Lock")->getComponent<SilverLock>(); }
    bool gateSolid() { return gate().boxCollider2D->enabled(); }
    /// The wires shown, by name.
    std::vector<std::string> shownWires() {
        // The order is fixed, ratios falling and Off before On, and the tests compare whole
        // vectors, so during a fade from 8 to 16 the result would still be Off16, Off8.
        std::vector<std::string> out;
        for (int r : kRatios)
            for (const char* kind : {"Off", "On"})
                if (obj(kind + std::to_string(r))->activeSelf())
                    out.push_back(kind + std::to_string(r));
        return out;
    }
    /// Changes the ratio and lets every fade end.
    void ratio(int r) {
        rig.ratio(r);
        // A fade moves alpha by 0.04 a step and its first step runs inside the change, so 26
        // further steps, 52 frames, go past its end.
        rig.steps(26);
    }
    /// Takes the silver key at 16, then switches to the ratio and opens the lock.
    void openLockAt(int r) {
        // Sets no ratio of its own: the caller must have called start(16) first.
        rig.putPlayer(3);
        rig.frames(3);
        // A failed ASSERT in a helper leaves the helper but not the test that called it, so later
        // checks in that test still run and may fail as a consequence.
        ASSERT_TRUE(obj("SilverKey")->getComponent<SilverKey>()->used);
        ASSERT_TRUE(rig.floater("KeyFloaterSilver")->activeSelf());
        ratio(r);
        rig.putPlayer(6);
        rig.frames(4);
        ASSERT_FALSE(lock().locked);
    }

    // Ready before the constructor body runs, which places the whole group through it; group just
    // points at what the rig's runtime holds.
    Rig rig;
    GameObject* group = nullptr;
};

TEST(Circuit, NoWireShowsBeforeTheFirstNotificationThenTheDisconnectedOne) {
    CircuitLevel l;
    EXPECT_TRUE(l.shownWires().empty());
    l.rig.start(16);
    EXPECT_EQ(l.shownWires(), std::vector<std::string>{"Off16"});
    EXPECT_EQ(l.circuit().currentResolutionRatio, 16);
}

TEST(Circuit, BeforeTheLockOpensItSwapsDisconnectedWiresAndTheGateStaysLocked) {
    CircuitLevel l;
    l.rig.start(16);
    // Goes down through 4, 2 and 1, the ratios that conduct, and back up, so a gate that ignored
    // its key lock would open on the way.
    for (int r : {8, 4, 2, 1, 4, 16}) {
        l.rig.ratio(r);
        // Read straight after the change, before any frame, so that even a brief opening would be
        // caught.
        EXPECT_TRUE(l.gateSolid()) << r;
        l.rig.steps(26);
        EXPECT_EQ(l.shownWires(), std::vector<std::string>{"Off" + std::to_string(r)});
        EXPECT_EQ(spriteOf(l.obj("Gate")), itemSprite("mechanical_gate", "closed", r));
    }
    // Sound "12" marks a connection; it stays silent at 4, 2 and 1 because the key lock has not
    // been released.
    EXPECT_EQ(l.rig.trace.sounds("12"), 0);
    EXPECT_FALSE(l.circuit().hasConnect);
}

TEST(Circuit, AChangeCrossFadesTheWireTilemaps) {
    CircuitLevel l;
    l.rig.start(16);
    l.rig.ratio(8);
    EXPECT_EQ(l.shownWires(), (std::vector<std::string>{"Off16", "Off8"}));
    auto* from = l.obj("Off16")->getComponent<engine::Tilemap>();
    auto* to = l.obj("Off8")->getComponent<engine::Tilemap>();
    // One step of 0.04 has already run inside the change: 1 - 0.04 for the old wire, 0 + 0.04 for
    // the new one.
    EXPECT_FLOAT_EQ(from->color.a, 0.96f);
    EXPECT_FLOAT_EQ(to->color.a, 0.04f);
    l.rig.steps(26);
    EXPECT_EQ(l.shownWires(), std::vector<std::string>{"Off8"});
}

TEST(SilverLock, OpeningAtFourConnectsAtOnceAndTheGateOpens) {
    CircuitLevel l;
    l.rig.start(16);
    l.openLockAt(4);
    EXPECT_EQ(l.rig.trace.sounds("9"), 1);
    EXPECT_EQ(l.rig.trace.sounds("12"), 1);
    EXPECT_FALSE(l.gate().lockedByKey);
    // The gate has two locks, the key's and the circuit's. At 4 the circuit conducts, so opening
    // the lock lifts both and the collider goes off.
    EXPECT_FALSE(l.gate().IsLocked());
    EXPECT_FALSE(l.gateSolid());
    EXPECT_EQ(spriteOf(l.obj("Gate")), itemSprite("mechanical_gate", "open", 4));
    EXPECT_EQ(spriteOf(l.obj("Lock")), itemSprite("silver_lock", "open", 4));
    EXPECT_FALSE(l.rig.floater("KeyFloaterSilver")->activeSelf());
    // openLockAt() returns four frames, two fade steps, after the player reaches the lock, too
    // soon for a 25-step fade. Off4 being gone already shows that opening swaps the wires
    // outright.
    EXPECT_EQ(l.shownWires(), std::vector<std::string>{"On4"});
    // The hand-off in order: the key, the lock, then the circuit.
    std::vector<std::string> order;
    // rfind with position 0 is a starts-with test, and the space after each word keeps it to whole
    // event names: "sound key=9 kind=scene" holds "key" but does not start with it.
    for (const auto& line : l.rig.trace.lines)
        if (line.rfind("key ", 0) == 0 || line.rfind("unlock ", 0) == 0 ||
            line.rfind("circuit ", 0) == 0)
            order.push_back(line);
    EXPECT_EQ(order, (std::vector<std::string>{"key name=SilverKey colour=silver",
                                               "unlock name=Lock kind=lock",
                                               "circuit name=Circuit connected=true"}));
    // The player walks through the open gate.
    l.rig.putPlayer(7);
    // The move input is held until it is changed, so the player keeps walking through all 60
    // frames; ending beyond x 10 puts it past the gate at 9.
    l.rig.move(1);
    l.rig.frames(60);
    EXPECT_GT(l.rig.playerX(), 10);
}

TEST(SilverLock, OpeningAtSixteenDisconnectsUntilTheRatioIsFourOrLess) {
    CircuitLevel l;
    l.rig.start(16);
    l.openLockAt(16);
    // The key lock is off but the gate stays solid, since the circuit does not conduct at 16 and
    // still holds its own lock.
    EXPECT_FALSE(l.gate().lockedByKey);
    EXPECT_TRUE(l.gateSolid());
    EXPECT_EQ(l.rig.trace.sounds("12"), 0);
    l.rig.putPlayer(7);
    l.rig.move(1);
    l.rig.frames(40);
    EXPECT_LT(l.rig.playerX(), 8.5f) << "the gate still holds";
    // Stops the held input, so what follows depends on the ratio change alone.
    l.rig.move(0);
    l.rig.ratio(4);
    // No frame runs in between: the gate opens inside the ratio change.
    EXPECT_FALSE(l.gateSolid());
    EXPECT_EQ(l.rig.trace.sounds("12"), 1);
}

// Once the key lock is released: each step is a change and what follows it.
struct CircuitStep {
    int ratio;
    // Expected of both hasConnect and the gate, which is solid exactly when this is false.
    bool connected;
    int connectSounds;  // "12" played so far
};
TEST(Circuit, ConductsAtOneTwoAndFourAndPlaysTwelveOnlyWhenItBecomesConnected) {
    CircuitLevel l;
    l.rig.start(16);
    // Opening at 2 connects at once, so the count of "12" already stands at 1 before the first
    // step.
    l.openLockAt(2);
    // Covers staying connected (2 to 4, 2 to 1), staying disconnected (8 to 16 to 8) and crossing
    // both ways. The count rises on crossing into a connection: 8 to 2 makes it 2, 16 to 4 makes
    // it 3.
    const CircuitStep steps[] = {{4, true, 1}, {8, false, 1}, {16, false, 1}, {8, false, 1},
                                 {2, true, 2}, {1, true, 2},  {16, false, 2}, {4, true, 3}};
    for (const CircuitStep& s : steps) {
        l.ratio(s.ratio);
        EXPECT_EQ(l.circuit().hasConnect, s.connected) << s.ratio;
        EXPECT_EQ(l.gateSolid(), !s.connected) << s.ratio;
        EXPECT_EQ(spriteOf(l.obj("Gate")),
                  itemSprite("mechanical_gate", s.connected ? "open" : "closed", s.ratio))
            << s.ratio;
        EXPECT_EQ(l.rig.trace.sounds("12"), s.connectSounds) << s.ratio;
        EXPECT_EQ(l.shownWires(), std::vector<std::string>{"On" + std::to_string(s.ratio)})
            << "the look comes from the connected table at every ratio";
    }
    // Connected on opening at 2, off at 8, on at 2, off at 16, on at 4: five events, with none for
    // the steps that keep the state.
    EXPECT_EQ(l.rig.trace.of("circuit").size(), 5u) << "three connections, two disconnections";
}

TEST(Circuit, ARatioWithoutAWireLeavesTheCircuitAsItIs) {
    CircuitLevel l(Json::object(), Json{{"disconnectedTilemaps", {{"8", nullptr}}}});
    l.rig.start(16);
    l.rig.ratio(8);
    // The missing entry also keeps the stored ratio at 16, so the circuit does not record a ratio
    // it has no wire for.
    EXPECT_EQ(l.circuit().currentResolutionRatio, 16);
    EXPECT_TRUE(l.obj("Off16")->activeSelf()) << "no fade: the old wire stays";
    // No running task belongs to the circuit, so no fade was started.
    EXPECT_EQ(l.rig.t.rt.tasks().countFor(&l.circuit()), 0);
    EXPECT_TRUE(l.rig.errorsAbout("Group/Circuit").empty()) << "an empty entry is legal";
}

TEST(MechanicalGate, AGateFreeOfItsCircuitLockOpensWithItsKeyLock) {
    CircuitLevel l(Json{{"lockedByCircuit", false}});
    l.rig.start(2);
    // Ratio 2 conducts, yet the gate is shut: its key lock is still on.
    EXPECT_TRUE(l.gateSolid());
    // Called directly, without key or lock, to test the gate's two locks by themselves.
    l.gate().UnlockByKey();
    EXPECT_FALSE(l.gateSolid());
    EXPECT_EQ(spriteOf(l.obj("Gate")), itemSprite("mechanical_gate", "open", 2));
    // Either lock is enough to shut the gate: the circuit's closes it again although the key's
    // stays released.
    l.gate().LockByCircuit();
    EXPECT_TRUE(l.gateSolid());
    EXPECT_EQ(spriteOf(l.obj("Gate")), itemSprite("mechanical_gate", "closed", 2));
}

TEST(SilverLock, ALockNeedingNoKeyOpensOnItsFirstFrameAndConnectsAtTheStartRatio) {
    CircuitLevel l;
    l.lock().isNeedkey = false;  // as level data would set it, before its first frame
    // start() runs a single frame, and the player is not moved to the lock, so that frame alone
    // must open it.
    l.rig.start(4);
    EXPECT_FALSE(l.lock().locked);
    EXPECT_FALSE(l.gateSolid());
    EXPECT_EQ(l.rig.trace.sounds("9"), 1);
    EXPECT_EQ(l.rig.trace.sounds("12"), 1);
}

}  // namespace
