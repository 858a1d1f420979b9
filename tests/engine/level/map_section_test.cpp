// Levels drawn in Tiled: groups, tile layers with colliders, objects as prefab instances whose
// properties set fields and reference each other; broken maps are named with their place.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/registry.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/tilemap_collider.h"
#include "engine/render/tilemap.h"
#include "support/test_runtime.h"

using namespace engine;
using testing_support::TempDir;
using testing_support::TestRuntime;

namespace {
// The fields cover the kinds of value a map property can carry: number, text, reference to another
// map object, and list. The defaults matter, since object B sets no power and object A sets no
// label.
struct Marker : Component {
    int power = 0;
    std::string label;
    GameObject* partner = nullptr;
    // The map gives this list as a string property holding "[16, 8]", under the
    // component-qualified name TestMapMarker.ratios, so it also covers that way of addressing a
    // field.
    std::vector<int> ratios;
};
// The registered name ties three places together: the component type in the prefab from
// writeLevel, the prefix of the ratios property, and the component named in one expected error.
// The field names must match the property names in mapText.
Registration<Marker> markerReg("TestMapMarker", "a map object for tests", [](auto& t) {
    t.field("power", &Marker::power, "a number");
    t.field("label", &Marker::label, "a text");
    t.field("partner", &Marker::partner, "another map object");
    t.field("ratios", &Marker::ratios, "a list");
});

// A 4x3 map: group "SceneMaps" with a solid tile layer, and an object layer of two markers
// that point at each other.
std::string mapText(
    const std::string& objectsExtra = "",
    const std::string& layerProps = R"([{"name":"collider","type":"bool","value":true}])") {
    // objectsExtra is spliced in after the last property of object 8 "B", so it must start with a
    // comma; layerProps replaces the whole property array of the tile layer. The tile data is row
    // by row from the top, 0 for empty, so the 3 is in column 1 of the middle row.
    return R"({"type":"map","orientation":"orthogonal","renderorder":"right-down","infinite":false,
      "width":4,"height":3,"tilewidth":16,"tileheight":16,"version":"1.8","tiledversion":"1.8.2",
      "tilesets":[{"firstgid":1,"name":"tiles","image":"../sprites/tiles.png","imagewidth":64,
        "imageheight":16,"tilewidth":16,"tileheight":16,"columns":4,"tilecount":4,"margin":0,"spacing":0}],
      "layers":[
        {"type":"group","name":"SceneMaps","id":1,"visible":true,"opacity":1,"x":0,"y":0,"layers":[
          {"type":"tilelayer","name":"Tilemaps_16x","id":2,"width":4,"height":3,"visible":true,
           "opacity":1,"x":0,"y":0,"properties":)" +
           layerProps + R"(,
           "data":[0,0,0,0, 0,3,0,0, 1,1,1,1]}]},
        {"type":"objectgroup","name":"Elements","id":3,"visible":true,"opacity":1,"x":0,"y":0,"objects":[
          {"id":7,"name":"A","type":"Marker","x":16,"y":16,"width":16,"height":16,"rotation":0,"visible":true,
           "properties":[{"name":"power","type":"int","value":5},{"name":"partner","type":"object","value":8},
                         {"name":"TestMapMarker.ratios","type":"string","value":"[16, 8]"}]},
          {"id":8,"name":"B","type":"Marker","x":48,"y":0,"width":0,"height":0,"point":true,"rotation":0,
           "visible":true,"properties":[{"name":"label","type":"string","value":"bee"},
                                        {"name":"partner","type":"object","value":7})" +
           objectsExtra + R"(]}]}]})";
}

// Needs an existing sprites directory, because copy_file creates none and throws without it. It
// also throws if the image is already there, so call this once per TempDir.
void writeLevel(const TempDir& content, const std::string& map) {
    std::filesystem::copy_file(
        std::string(RESOLUTE_SOURCE_DIR) + "/content/sprites/showcase/tiles.png",
        content.path() / "sprites/tiles.png");
    content.write("levels/test.tmj", map);
    // The file is named Marker because that is the type both map objects carry.
    content.write(
        "prefabs/Marker.json",
        R"({"format":1,"object":{"name":"Marker","components":[{"type":"TestMapMarker"}]}})");
    content.write("scenes/Level.json",
                  R"({"format":1,"objects":[{"name":"Furniture"}],"map":"levels/test.tmj"})");
}
}  // namespace

TEST(MapSection, GroupsTileLayersAndObjectsWithPropertiesAndReferences) {
    TempDir content;
    std::filesystem::create_directories(content.path() / "sprites");
    writeLevel(content, mapText());
    TestRuntime t(content.path());
    // The reload test below builds the same solid layer without this service.
    t.rt.addService(std::make_unique<PhysicsWorld>(t.rt));
    t.rt.scenes().setBuildList({"Level"});
    LogCapture log;
    ASSERT_NE(t.rt.scenes().loadNow("Level"), nullptr)
        << (log.lines().empty() ? "" : log.lines()[0].text);
    GameObject* maps = t.rt.find("SceneMaps");
    ASSERT_NE(maps, nullptr);
    GameObject* layer = maps->findChild("Tilemaps_16x");
    ASSERT_NE(layer, nullptr);
    auto* tm = layer->getComponent<Tilemap>();
    ASSERT_NE(tm, nullptr);
    EXPECT_TRUE(layer->getComponent<TilemapCollider2D>() != nullptr);
    // World rows count from the bottom: the full row of the file is row 0.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(tm->tileAt(x, 0), 1);
    // The middle row of three has the same index from either end: 3 - 1 - 1 = 1. The next check,
    // world row 2, reads the file's first row.
    EXPECT_EQ(tm->tileAt(1, 1), 3);
    EXPECT_EQ(tm->tileAt(0, 2), 0);

    GameObject* a = t.rt.find("Elements/A");
    GameObject* b = t.rt.find("Elements/B");
    ASSERT_TRUE(a && b);
    auto* ma = a->getComponent<Marker>();
    auto* mb = b->getComponent<Marker>();
    EXPECT_EQ(ma->power, 5);
    // A refers to object 8, which comes later in the file, and B refers back to 7, so both forward
    // and backward references are covered.
    EXPECT_EQ(ma->partner, b);
    EXPECT_EQ(mb->partner, a);
    EXPECT_EQ(mb->label, "bee");
    EXPECT_EQ(ma->ratios, (std::vector<int>{16, 8}));
    // A rectangle sits at its centre; a point at the point (one tile = one unit, y up).
    EXPECT_FLOAT_EQ(a->transform.position().x, 1.5f);
    // A's top left is pixel (16, 16) and its size 16, so its centre is (24, 24): x = 24 / 16 = 1.5
    // and y = 3 - 24 / 16 = 1.5. B at pixel (48, 0) lands on the map's top right corner, (3, 3).
    EXPECT_FLOAT_EQ(a->transform.position().y, 1.5f);
    EXPECT_FLOAT_EQ(b->transform.position().x, 3.0f);
    EXPECT_FLOAT_EQ(b->transform.position().y, 3.0f);
}

// A level that loads again (a restart) is built from the map read the first time, with its
// references made anew for the new objects.
TEST(MapSection, ALevelLoadedAgainIsBuiltFromTheMapReadTheFirstTime) {
    TempDir content;
    std::filesystem::create_directories(content.path() / "sprites");
    writeLevel(content, mapText());
    TestRuntime t(content.path());
    t.rt.scenes().setBuildList({"Level"});
    ASSERT_NE(t.rt.scenes().loadNow("Level"), nullptr);
    // With the file now unreadable as a map, the second load can succeed only from what the first
    // one kept.
    content.write("levels/test.tmj", "not a map any more");
    LogCapture log;
    ASSERT_NE(t.rt.scenes().loadNow("Level"), nullptr)
        << (log.lines().empty() ? "" : log.lines()[0].text);
    GameObject* a = t.rt.find("Elements/A");
    GameObject* b = t.rt.find("Elements/B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getComponent<Marker>()->partner, b);
    EXPECT_EQ(b->getComponent<Marker>()->partner, a);
    EXPECT_EQ(t.rt.find("SceneMaps/Tilemaps_16x")->getComponent<Tilemap>()->tileAt(1, 1), 3);
}

TEST(MapSection, BrokenMapsAreNamedWithTheirPlace) {
    struct Case {
        std::string map;
        // Matched as a part of the message, so a case may give only the words that matter to it.
        const char* expected;
    } cases[] = {
        {mapText(R"(,{"name":"colour","type":"int","value":1})"),
         "levels/test.tmj: layer \"Elements\": object 8 \"B\": property \"colour\": no component "
         "of prefab"},
        {mapText(R"(,{"name":"partner2","type":"object","value":99})"), "refers to object 99"},
        {mapText("", R"([{"name":"colider","type":"bool","value":true}])"),
         "layer \"SceneMaps/Tilemaps_16x\": unknown layer property \"colider\""},
        {mapText(R"(,{"name":"power","type":"string","value":"lots"})"),
         "property \"power\": \"lots\" is not a value of type int"},
        {mapText(R"(,{"name":"power","type":"float","value":1.5})"),
         "levels/test.tmj: object \"Elements/B\": component \"TestMapMarker\": field \"power\": "
         "expected an integer"},
        {"{\"type\":\"map\",", "levels/test.tmj"},
    };
    // Each case gets its own directory and runtime, so neither the copied image nor a map read
    // earlier carries over.
    for (auto& c : cases) {
        TempDir content;
        std::filesystem::create_directories(content.path() / "sprites");
        writeLevel(content, c.map);
        TestRuntime t(content.path());
        t.rt.scenes().setBuildList({"Level"});
        LogCapture log;
        EXPECT_EQ(t.rt.scenes().loadNow("Level"), nullptr);
        // One mistake must give exactly one error. Stopping here otherwise also keeps back() below
        // from running on an empty log.
        ASSERT_EQ(log.count(LogLevel::Error), 1);
        EXPECT_NE(log.lines().back().text.find(c.expected), std::string::npos)
            << log.lines().back().text << "\nexpected: " << c.expected;
    }
}
