// A tile object a designer places from a tileset of element pictures has no type of its own
// (Tiled shows the tile's type and properties and saves only what the object sets): it becomes
// the prefab its tile names, with the tile's properties under its own. Without a type on
// either it is still an error naming the object.
#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "support/test_runtime.h"

using namespace engine;
using testing_support::TempDir;
using testing_support::TestRuntime;

namespace {
struct TileMarker : Component {
    int power = 0;
    std::string label;
};
Registration<TileMarker> tileMarkerReg("TestTileMarker", "a map object placed as a tile",
                                       [](auto& t) {
                                           t.field("power", &TileMarker::power, "a number");
                                           t.field("label", &TileMarker::label, "a text");
                                       });

std::string mapWithTileObject(const std::string& tileType) {
    return R"({"type":"map","orientation":"orthogonal","renderorder":"right-down","infinite":false,
      "width":2,"height":2,"tilewidth":16,"tileheight":16,"version":"1.8","tiledversion":"1.8.2",
      "tilesets":[{"firstgid":5,"name":"elements","tilewidth":16,"tileheight":16,"tilecount":1,"columns":0,
        "margin":0,"spacing":0,"tiles":[{"id":0,"image":"../sprites/m.png","imagewidth":16,"imageheight":16)" +
           (tileType.empty() ? std::string() : R"(,"type":")" + tileType + "\"") +
           R"(,"properties":[{"name":"power","type":"int","value":2},
                             {"name":"label","type":"string","value":"from the tile"}]}]}],
      "layers":[{"type":"objectgroup","name":"Elements","id":1,"visible":true,"opacity":1,"x":0,"y":0,
        "objects":[{"id":3,"name":"M","type":"","gid":5,"x":0,"y":32,"width":16,"height":16,"rotation":0,
          "visible":true,"properties":[{"name":"power","type":"int","value":4}]}]}]})";
}

void writeContent(const TempDir& content, const std::string& map) {
    content.write("sprites/m.png", "");
    content.write("levels/test.tmj", map);
    content.write(
        "prefabs/Marker.json",
        R"({"format":1,"object":{"name":"Marker","components":[{"type":"TestTileMarker"}]}})");
    content.write("scenes/Level.json", R"({"format":1,"objects":[],"map":"levels/test.tmj"})");
}
}  // namespace

TEST(MapTileType, ATileObjectWithoutATypeTakesItsTilesTypeAndProperties) {
    TempDir content;
    writeContent(content, mapWithTileObject("Marker"));
    TestRuntime t(content.path());
    t.rt.scenes().setBuildList({"Level"});
    LogCapture log;
    ASSERT_NE(t.rt.scenes().loadNow("Level"), nullptr)
        << (log.lines().empty() ? "" : log.lines()[0].text);
    GameObject* m = t.rt.find("Elements/M");
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->getComponent<TileMarker>(), nullptr);
    EXPECT_EQ(m->getComponent<TileMarker>()->power, 4);  // the object's own value wins
    EXPECT_EQ(m->getComponent<TileMarker>()->label, "from the tile");
}

TEST(MapTileType, WithoutATypeOnTheObjectOrItsTileTheObjectIsNamed) {
    TempDir content;
    writeContent(content, mapWithTileObject(""));
    TestRuntime t(content.path());
    t.rt.scenes().setBuildList({"Level"});
    LogCapture log;
    EXPECT_EQ(t.rt.scenes().loadNow("Level"), nullptr);
    ASSERT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_NE(log.lines().back().text.find(
                  "levels/test.tmj: layer \"Elements\": object 3 \"M\": has no type"),
              std::string::npos)
        << log.lines().back().text;
}
