// Physics components in scene files: every type and field read through reflection, copies
// made through the written fields, and clear errors for bad field values.
#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "engine/physics/layer_mask.h"
#include "physics_test_support.h"

using namespace physics_test;
using testing_support::TempDir;

namespace {
// The scene text in these tests names this component "TestTileGrid". Only `rows` is registered as
// a field, so cell size and origin stay at the TileGrid defaults: cells of 1 x 1 starting at the
// object's own position.
Registration<TileGrid> gridReg("TestTileGrid", "solid cells from rows of text", [](auto& t) {
    t.field("rows", &TileGrid::rows, "rows, top first; '#' is solid");
});

// Has no behaviour of its own, so a test can load a LayerMask from scene text and look at nothing
// but the bits that arrive.
struct GroundCheck : Component {
    LayerMask whatIsGround;
};
Registration<GroundCheck> groundReg("TestGroundCheck", "holds a layer mask", [](auto& t) {
    t.field("whatIsGround", &GroundCheck::whatIsGround, "layers that count as ground");
});

// Writes one scene into a temporary content folder, starts a runtime on that folder and adds a
// physics world to it. The constructor only puts the scene on the build list. Each test calls
// loadNow itself, so it can set up a LogCapture first and see the errors of the load.
struct SceneWorld {
    explicit SceneWorld(const std::string& scene, PhysicsSettings settings = {}) {
        content.write("scenes/Level.json", scene);
        t = std::make_unique<testing_support::TestRuntime>(content.path());
        // The runtime takes ownership of the world; `physics` is a plain pointer into it and is
        // valid only as long as `t` lives. The world has to be there before a scene loads, since
        // the loaded colliders and bodies register with it.
        physics = &t->rt.addService(std::make_unique<PhysicsWorld>(t->rt, std::move(settings)));
        t->rt.scenes().setBuildList({"Level"});
    }
    // Declared before `t` on purpose: members are destroyed in reverse order, so the runtime goes
    // away before the folder it reads from.
    TempDir content;
    std::unique_ptr<testing_support::TestRuntime> t;
    PhysicsWorld* physics = nullptr;
};
}  // namespace

TEST(PhysicsScene, EveryComponentReadsItsFieldsFromAScene) {
    // The map's ten cells of one unit start at (-5, -1), so the floor spans x from -5 to 5 and its
    // top lies at y = 0. The player starts two units above it.
    SceneWorld s(R"({"format": 1, "objects": [
      {"name": "Map", "transform": {"position": [-5, -1]}, "components": [
        {"type": "TestTileGrid", "rows": ["##########"]},
        {"type": "TilemapCollider2D", "friction": 0.1}]},
      {"name": "Player", "layer": 2, "transform": {"position": [0, 2]}, "components": [
        {"type": "RigidBody2D", "bodyType": "dynamic", "mass": 2, "gravityScale": 3,
         "fixedRotation": true, "linearDrag": 0.5, "continuousCollision": true},
        {"type": "CapsuleCollider2D", "size": [0.6, 1.4], "direction": "vertical",
         "offset": [0, 0.7], "bounciness": 0.2}]},
      {"name": "Key", "components": [
        {"type": "CircleCollider2D", "radius": 0.3, "isTrigger": true, "offset": [4, 0.5]}]},
      {"name": "Door", "components": [
        {"type": "BoxCollider2D", "size": [1, 3], "offset": [-4, 1.5]}]},
      {"name": "Bounds", "tag": "Bounds", "components": [
        {"type": "PolygonCollider2D", "isTrigger": true,
         "points": [[-20, -5], [20, -5], [20, 10], [-20, 10]], "paths": [[[30, 0], [31, 0], [31, 1]]]}]}
    ]})");
    ASSERT_NE(s.t->rt.scenes().loadNow("Level"), nullptr);
    GameObject* player = s.t->rt.find("Player");
    auto* rb = player->getComponent<RigidBody2D>();
    EXPECT_EQ(rb->bodyType, BodyType::Dynamic);
    EXPECT_FLOAT_EQ(rb->mass, 2);
    EXPECT_FLOAT_EQ(rb->gravityScale, 3);
    EXPECT_TRUE(rb->fixedRotation);
    EXPECT_TRUE(rb->continuousCollision);
    auto* capsule = player->getComponent<CapsuleCollider2D>();
    EXPECT_EQ(capsule->size(), Vec2(0.6f, 1.4f));
    EXPECT_EQ(capsule->direction(), CapsuleDirection::Vertical);
    EXPECT_FLOAT_EQ(capsule->bounciness(), 0.2f);
    EXPECT_EQ(capsule->attachedRigidbody(), rb);
    EXPECT_FLOAT_EQ(s.t->rt.find("Key")->getComponent<CircleCollider2D>()->radius(), 0.3f);
    EXPECT_TRUE(s.t->rt.find("Key")->getComponent<CircleCollider2D>()->isTrigger());
    // "points" gives one path and "paths" adds another, which makes two.
    EXPECT_EQ(s.t->rt.findWithTag("Bounds")->getComponent<PolygonCollider2D>()->pathCount(), 2);
    // The player lands on the tilemap; the door blocks, the key is a trigger.
    s.t->frames(120);
    // The capsule is 1.4 high and its centre sits 0.7 above the object, so its lowest point is the
    // object's own position. Resting on the floor's top therefore means y near 0.
    EXPECT_NEAR(player->transform.position().y, 0, 0.05);
    EXPECT_NE(s.physics->overlapCircle({-4, 1.5f}, 0.1f), nullptr);
    EXPECT_EQ(&s.physics->overlapCircle({4, 0.5f}, 0.1f)->gameObject(), s.t->rt.find("Key"));
    // The standing player reaches up to about y = 1.4, so a ray going down from y = 3 has to meet
    // the capsule before the floor at y = 0. The ray also starts inside the large Bounds trigger,
    // and the test expects the player all the same.
    const auto* stayed = s.physics->raycast({0, 3}, {0, -1}, 10).collider;
    ASSERT_NE(stayed, nullptr);
    EXPECT_EQ(&stayed->gameObject(), player);

    // A copy goes through the written fields and gets its own body.
    const int bodies = s.physics->bodyCount();
    // The body count is taken just before the copy and compared as a difference, because colliders
    // without a rigid body also account for one shared body in the total.
    GameObject* copy = s.t->rt.instantiate(*player);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getComponent<RigidBody2D>()->mass, 2);
    EXPECT_EQ(copy->getComponent<CapsuleCollider2D>()->size(), Vec2(0.6f, 1.4f));
    EXPECT_EQ(copy->getComponent<CapsuleCollider2D>()->direction(), CapsuleDirection::Vertical);
    EXPECT_EQ(s.physics->bodyCount(), bodies + 1);
}

// Each case puts one component with a bad field into a scene with a single object. The whole load
// must then fail with exactly one error, which names the file and the object and then the field.
// Entries of a list are counted from 0, so "x" after [0, 0] is entry 1.
TEST(PhysicsScene, BadFieldValuesAreLoadErrors) {
    struct Case {
        const char* component;
        const char* expected;
    } cases[] = {
        {R"({"type": "RigidBody2D", "bodyType": "floaty"})",
         "component \"RigidBody2D\": field \"bodyType\": expected \"dynamic\", \"kinematic\" or "
         "\"static\", got \"floaty\""},
        {R"({"type": "CapsuleCollider2D", "direction": "diagonal"})",
         "field \"direction\": expected \"vertical\" or \"horizontal\", got \"diagonal\""},
        {R"({"type": "BoxCollider2D", "size": 3})", "component \"BoxCollider2D\": field \"size\""},
        {R"({"type": "PolygonCollider2D", "points": [[0, 0], "x"]})",
         "component \"PolygonCollider2D\": field \"points\": entry 1"},
        {R"({"type": "CircleCollider2D", "radius": "big"})",
         "field \"radius\": expected a number, got \"big\""},
    };
    for (const auto& c : cases) {
        SceneWorld s(std::string(R"({"objects": [{"name": "Thing", "components": [)") +
                     c.component + "]}]}");
        // Created after the SceneWorld, so the count of one error covers the load alone and not
        // the start of the runtime.
        LogCapture log;
        EXPECT_EQ(s.t->rt.scenes().loadNow("Level"), nullptr) << c.component;
        ASSERT_EQ(log.count(LogLevel::Error), 1) << c.component;
        EXPECT_NE(log.lines()[0].text.find(std::string("scenes/Level.json: object \"Thing\": ")),
                  std::string::npos)
            << log.lines()[0].text;
        EXPECT_NE(log.lines()[0].text.find(c.expected), std::string::npos)
            << log.lines()[0].text << "\nexpected: " << c.expected;
        // A refused scene must leave nothing behind in the physics world, not even a body of the
        // component that failed.
        EXPECT_EQ(s.physics->bodyCount(), 0);
    }
}

// A mask can be written as a list of layer names or as a plain number holding the bits. Ground is
// layer 3 and Platforms layer 5, so the two names give 8 + 32 = 40, while 6 sets layers 1 and 2
// directly. Inside a list only names are accepted, so [3] is an error. 8589934592 is 2 to the
// power of 33 and does not fit into 32 bits.
TEST(PhysicsScene, LayerMasksReadNamesOrBits) {
    PhysicsSettings settings;
    settings.layerNames[3] = "Ground";
    settings.layerNames[5] = "Platforms";
    struct Case {
        const char* value;
        std::uint32_t bits;
        const char* error;  // null: loads
    } cases[] = {
        {R"(["Ground", "Platforms"])", (1u << 3) | (1u << 5), nullptr},
        {"[]", 0, nullptr},
        {"6", 6, nullptr},
        {R"(["Ground", "Lava"])", 0,
         "field \"whatIsGround\": entry 1: there is no physics layer named \"Lava\""},
        {"[3]", 0, "entry 0: expected a layer name, got 3"},
        {"-1", 0, "expected a list of layer names or a bit set, got -1"},
        {"8589934592", 0, "a layer mask holds 32 bits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The value is inserted without quotes, so a case can supply any kind of JSON: a list, a
        // number or a negative number.
        SceneWorld s(std::string(R"({"objects": [{"name": "Feet", "components": [)"
                                 R"({"type": "TestGroundCheck", "whatIsGround": )") +
                         c.value + "}]}]}",
                     settings);
        LogCapture log;
        // The object is looked up only after a successful load; a failed one gives null, which the
        // error cases expect.
        GameObject* loaded = s.t->rt.scenes().loadNow("Level") ? s.t->rt.find("Feet") : nullptr;
        if (c.error) {
            EXPECT_EQ(loaded, nullptr);
            EXPECT_TRUE(log.contains(c.error, LogLevel::Error))
                << (log.lines().empty() ? "" : log.lines()[0].text);
            // No object exists after a failed load, so the bits of an error case are never
            // compared.
            continue;
        }
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->getComponent<GroundCheck>()->whatIsGround.bits, c.bits);
    }
}
