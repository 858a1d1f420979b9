// The physics settings file: gravity, named layers, the symmetric collision matrix, and one
// clear error naming the file and the place for every kind of bad input.
#include "engine/physics/physics_settings.h"

#include <gtest/gtest.h>

#include "support/test_runtime.h"

using namespace engine;
using testing_support::TempDir;
using testing_support::TestRuntime;

// Layers run from 0 to 31. Number 32 is out of range and must answer false, even though every pair
// of real layers collides by default.
TEST(PhysicsSettings, DefaultsLetEveryLayerCollide) {
    PhysicsSettings s;
    EXPECT_EQ(s.gravity, Vec2(0, -9.81f));
    EXPECT_TRUE(s.queriesHitTriggers);
    EXPECT_EQ(s.layerNamed("Default"), 0);
    EXPECT_EQ(s.layerNamed(""), -1);
    EXPECT_TRUE(s.layersCollide(0, 31));
    EXPECT_FALSE(s.layersCollide(0, 32));
    // An empty JSON object is valid input and must leave the collision masks just as a
    // default-constructed PhysicsSettings has them.
    PhysicsSettings empty;
    std::string error;
    ASSERT_TRUE(parsePhysicsSettings(Json::object(), "x.json", empty, error)) << error;
    EXPECT_EQ(empty.collisionMasks, s.collisionMasks);
}

// A layer's number is its position in "layers", so Ghost is 4. The collision table may name a
// layer or give its number, as a key ("3") or as an entry (3), which is how the unnamed layer 3 is
// reached. A layer with an entry collides with the partners it lists, and an empty list means
// none. Layers without an entry still collide with each other.
TEST(PhysicsSettings, ReadsLayersAndASymmetricMatrix) {
    const Json doc = Json::parse(R"({
        "format": 1, "gravity": [0, -20], "queriesHitTriggers": false,
        "layers": ["Default", "Ground", "Player", "", "Ghost"],
        "collisions": { "Player": ["Default", "Ground", "Player"], "Ghost": [], "3": ["Ground", 3] } })");
    PhysicsSettings s;
    std::string error;
    ASSERT_TRUE(parsePhysicsSettings(doc, "settings/physics.json", s, error)) << error;
    EXPECT_EQ(s.gravity, Vec2(0, -20));
    EXPECT_FALSE(s.queriesHitTriggers);
    EXPECT_EQ(s.layerNamed("Ghost"), 4);
    // Layer 9 has neither a name nor an entry in "collisions", so it shows what happens to a layer
    // the file never mentions.
    const int kDefault = 0, kGround = 1, kPlayer = 2, kUnnamed = 3, kGhost = 4, kOther = 9;
    struct Case {
        int a, b;
        bool collide;
    } cases[] = {
        {kPlayer, kGround, true},  {kPlayer, kDefault, true},  {kPlayer, kPlayer, true},
        {kPlayer, kOther, false},  // Player lists its partners; 9 is not one of them
        {kGhost, kGhost, false},   {kGhost, kDefault, false},   // Ghost collides with nothing
        {kUnnamed, kGround, true}, {kUnnamed, kPlayer, false},  // neither lists the other
        {kDefault, kOther, true},  {kGround, kGround, true},
    };
    for (const auto& c : cases) {
        // Each pair is asked in both orders. Only Player lists Ground, for example, yet Ground
        // with Player must give the same answer.
        EXPECT_EQ(s.layersCollide(c.a, c.b), c.collide) << c.a << " with " << c.b;
        EXPECT_EQ(s.layersCollide(c.b, c.a), c.collide) << c.b << " with " << c.a;
    }
}

// Each document holds one mistake, and the message must start from the file name passed in and
// lead to the place, with list entries counted from 0. The third name in ["A", "B", "A"] is thus
// entry 2.
TEST(PhysicsSettings, BadInputGetsOneClearError) {
    struct Case {
        const char* doc;
        const char* expected;
    } cases[] = {
        {R"([1, 2])", "p.json: the physics settings file holds one JSON object"},
        {R"({"format": 2})", "p.json: format 2 is not supported (expected 1)"},
        {R"({"gravitation": [0, 1]})", "p.json: unknown key \"gravitation\""},
        {R"({"gravity": 9.81})", "p.json: \"gravity\": expected"},
        {R"({"queriesHitTriggers": "yes"})",
         "p.json: \"queriesHitTriggers\": expected true or false, got \"yes\""},
        {R"({"layers": "Default"})", "p.json: \"layers\": expected a list of layer names"},
        {R"({"layers": ["A", 5]})", "p.json: \"layers\" entry 1: expected a name, got 5"},
        {R"({"layers": ["A", "B", "A"]})",
         "p.json: \"layers\" entry 2: the name \"A\" is used twice"},
        {R"({"collisions": []})", "p.json: \"collisions\": expected an object"},
        {R"({"collisions": {"Lava": []}})",
         "p.json: \"collisions\": \"Lava\": unknown layer \"Lava\""},
        {R"({"collisions": {"Default": "all"}})",
         "p.json: \"collisions\": \"Default\": expected a list of layers, got \"all\""},
        {R"({"collisions": {"Default": ["Default", "Lava"]}})",
         "p.json: \"collisions\": \"Default\" entry 1: unknown layer \"Lava\""},
        {R"({"collisions": {"Default": [40]}})",
         "p.json: \"collisions\": \"Default\" entry 0: layer numbers run from 0 to 31, got 40"},
    };
    for (const auto& c : cases) {
        PhysicsSettings s;
        // A value that is neither the default gravity nor found in any of the documents. If a
        // failed read wrote to the settings or reset them to defaults, the check at the end of the
        // loop would show it.
        s.gravity = {1, 2};
        std::string error;
        EXPECT_FALSE(parsePhysicsSettings(Json::parse(c.doc), "p.json", s, error)) << c.doc;
        // Searched for as a part of the message, since some expected texts stop early, such as the
        // one for "gravity".
        EXPECT_NE(error.find(c.expected), std::string::npos)
            << error << "\nexpected: " << c.expected;
        EXPECT_EQ(s.gravity, Vec2(1, 2)) << "a failed read leaves the settings alone";
    }
    std::string tooMany = R"({"layers": [)";
    // Builds the names L0 to L32, with a comma before all but the first. They are all different,
    // so the error for a name used twice cannot get in before the one for too many layers.
    for (int i = 0; i < 33; ++i) tooMany += (i ? ",\"L" : "\"L") + std::to_string(i) + "\"";
    tooMany += "]}";
    PhysicsSettings s;
    std::string error;
    EXPECT_FALSE(parsePhysicsSettings(Json::parse(tooMany), "p.json", s, error));
    EXPECT_EQ(error, "p.json: \"layers\": at most 32 layers, got 33");
}

// Covers reading from disk: a good file, one with a syntax error, one that does not exist, and
// finally the settings file the project itself uses.
TEST(PhysicsSettings, LoadsFilesOfTheContentRoot) {
    TempDir content;
    content.write("settings/physics.json", "{\"gravity\": [0, -5]}");
    // The comma after the gravity list is not allowed in JSON. The parser notices it at the
    // closing brace on the third line, hence the "3" expected after the file name.
    content.write("settings/broken.json", "{\n  \"gravity\": [0, -5],\n}");
    TestRuntime t(content.path());
    PhysicsSettings s;
    std::string error;
    ASSERT_TRUE(loadPhysicsSettings(t.rt, "settings/physics.json", s, error)) << error;
    EXPECT_EQ(s.gravity, Vec2(0, -5));
    EXPECT_FALSE(loadPhysicsSettings(t.rt, "settings/broken.json", s, error));
    EXPECT_NE(error.find("settings/broken.json:3:"), std::string::npos) << error;
    EXPECT_FALSE(loadPhysicsSettings(t.rt, "settings/missing.json", s, error));
    EXPECT_NE(error.find("settings/missing.json: cannot read the file"), std::string::npos)
        << error;

    // The project's own settings file is valid and names the layers the levels use.
    TestRuntime project(std::filesystem::path(RESOLUTE_SOURCE_DIR) / "content");
    // Reads the real content folder of the source tree, so an edit to that settings file can fail
    // this test. Objects refer to layers by number, which is why the positions of Ground and
    // Player are fixed here and not just their names.
    ASSERT_TRUE(loadPhysicsSettings(project.rt, "settings/physics.json", s, error)) << error;
    EXPECT_EQ(s.layerNamed("Ground"), 1);
    EXPECT_EQ(s.layerNamed("Player"), 2);
    EXPECT_FALSE(s.layersCollide(s.layerNamed("Bounds"), s.layerNamed("Player")));
}
