#include "engine/tiled/loader.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "tests/engine/tiled/map_test_support.h"

namespace engine::tiled {
namespace {

using namespace testing;

const std::string kFixtures = std::string(RESOLUTE_FIXTURES) + "/tiled";

TEST(TiledLoader, ReadsNestedGroupLayersWithTheirProperties) {
    json doc = baseMap();
    doc["layers"] = json::parse(R"([
      { "id": 1, "name": "SceneMaps", "type": "group", "visible": true, "opacity": 1,
        "properties": [{ "name": "role", "type": "string", "value": "maps" }],
        "layers": [
          { "id": 2, "name": "Tilemaps_16x", "type": "group", "visible": false, "opacity": 0.5,
            "offsetx": 8, "offsety": -4,
            "properties": [{ "name": "ratio", "type": "int", "value": 16 }],
            "layers": [] },
          { "id": 4, "name": "Tilemaps_8x", "type": "group", "layers": [] }] },
      { "id": 5, "name": "Background", "type": "imagelayer", "image": "../art/sky.png" }])");
    doc["layers"][0]["layers"][0]["layers"].push_back(
        tileLayer("Walls", {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}));
    doc["layers"][0]["layers"][0]["layers"][0]["properties"] =
        json::parse(R"([{ "name": "collider", "type": "bool", "value": true }])");

    const Loaded r = load(doc, "content/levels/a.tmj");
    ASSERT_TRUE(r.map) << r.error;
    const Map& map = *r.map;
    ASSERT_EQ(map.layers.size(), 2u);
    const Layer& scene = map.layers[0];
    EXPECT_EQ(scene.kind, LayerKind::Group);
    EXPECT_EQ(scene.properties.find("role")->value, "maps");
    ASSERT_EQ(scene.children.size(), 2u);
    const Layer& ratio16 = scene.children[0];
    EXPECT_EQ(ratio16.name, "Tilemaps_16x");
    EXPECT_FALSE(ratio16.visible);
    EXPECT_FLOAT_EQ(ratio16.opacity, 0.5f);
    EXPECT_FLOAT_EQ(ratio16.offsetX, 8);
    EXPECT_FLOAT_EQ(ratio16.offsetY, -4);
    EXPECT_EQ(ratio16.properties.find("ratio")->value, 16);
    EXPECT_EQ(scene.children[1].name, "Tilemaps_8x");

    const Layer* walls = findLayer(map, "SceneMaps/Tilemaps_16x/Walls");
    ASSERT_NE(walls, nullptr);
    EXPECT_EQ(walls, &ratio16.children[0]);
    EXPECT_EQ(walls->kind, LayerKind::Tile);
    EXPECT_EQ(walls->properties.find("collider")->value, true);
    EXPECT_EQ(findLayer(map, "SceneMaps/Tilemaps_16x"), &ratio16);
    EXPECT_EQ(findLayer(map, "Walls"), nullptr) << "paths start at the top";
    EXPECT_EQ(findLayer(map, "SceneMaps/Nothing/Walls"), nullptr);

    EXPECT_EQ(map.layers[1].kind, LayerKind::Image);
    EXPECT_EQ(map.layers[1].imagePath, "content/art/sky.png");
}

TEST(TiledLoader, DecodesCsvAndBase64TileDataAlikeWithFlipFlags) {
    const std::vector<uint32_t> stored = {
        1,           0,
        0x80000002u, 0x40000003u,  // row 0: plain, empty, flipped H, flipped V
        0x20000004u, 0xE0000005u,
        0x10000006u, 8,  // row 1: diagonal, all three, hex bit, last gid
        0,           0,
        0,           7};
    const std::vector<uint32_t> gids = {1, 0, 2, 3, 4, 5, 6, 8, 0, 0, 0, 7};
    const std::vector<uint8_t> flips = {0,
                                        0,
                                        FlipHorizontal,
                                        FlipVertical,
                                        FlipDiagonal,
                                        FlipHorizontal | FlipVertical | FlipDiagonal,
                                        0,
                                        0,
                                        0,
                                        0,
                                        0,
                                        0};

    json csv = baseMap();
    csv["layers"].push_back(tileLayer("Ground", stored));
    json base64 = baseMap();
    base64["layers"].push_back(tileLayer("Ground", {}));
    base64["layers"][0]["encoding"] = "base64";
    base64["layers"][0]["compression"] = "";
    base64["layers"][0]["data"] = base64OfGids(stored);

    for (const json* doc : {&csv, &base64}) {
        const Loaded r = load(*doc);
        ASSERT_TRUE(r.map) << r.error;
        const Layer& layer = r.map->layers[0];
        EXPECT_EQ(layer.gids, gids);
        EXPECT_EQ(layer.flips, flips);
        EXPECT_EQ(layer.gidAt(2, 0), 2u);
        EXPECT_EQ(layer.gidAt(3, 2), 7u) << "row 0 is the top row";
        EXPECT_EQ(layer.gidAt(4, 0), 0u);
        EXPECT_EQ(layer.gidAt(0, -1), 0u);
    }
}

TEST(TiledLoader, ReadsEveryObjectShapeAndPropertyType) {
    json doc = baseMap();
    doc["layers"] =
        json::parse(R"([{ "id": 10, "name": "Elements", "type": "group", "layers": []}])");
    doc["layers"][0]["layers"].push_back(objectLayer("Objects", json::parse(R"([
      { "id": 1, "name": "Key", "type": "GoldKey", "x": 32, "y": 16, "width": 16, "height": 16,
        "rotation": 45, "visible": true,
        "properties": [
          { "name": "door", "type": "object", "value": 2 },
          { "name": "count", "type": "int", "value": 3 },
          { "name": "speed", "type": "float", "value": 3 },
          { "name": "shiny", "type": "bool", "value": true },
          { "name": "tint", "type": "color", "value": "#80ff0000" },
          { "name": "sound", "type": "file", "value": "../audio/key.wav" },
          { "name": "label", "type": "string", "value": "gold" },
          { "name": "tuning", "type": "class", "propertytype": "Tuning", "value": { "jump": 4.5 } },
          { "name": "none", "type": "object", "value": 0 }] },
      { "id": 2, "name": "Door", "class": "GoldDoor", "gid": 2147483650, "x": 48, "y": 48,
        "width": 16, "height": 32, "visible": false },
      { "id": 3, "name": "Bounds", "type": "", "x": 0, "y": 0,
        "polygon": [{ "x": 0, "y": 0 }, { "x": 64, "y": 0 }, { "x": 64, "y": 48 }] },
      { "id": 4, "name": "Wire", "x": 8, "y": 8, "polyline": [{ "x": 0, "y": 0 }, { "x": 16, "y": 8 }] },
      { "id": 5, "name": "Spawn", "point": true, "x": 8, "y": 40 },
      { "id": 6, "name": "Glow", "ellipse": true, "width": 32, "height": 16 },
      { "id": 7, "name": "Note", "text": { "text": "hi" }, "width": 32, "height": 16 },
      { "id": 8, "name": "Crate", "gid": 1, "x": 0, "y": 16 }])")));

    const Loaded r = load(doc, "content/levels/a.tmj");
    ASSERT_TRUE(r.map) << r.error;
    const Map& map = *r.map;

    const Object* key = findObject(map, 1);
    ASSERT_NE(key, nullptr) << "objects inside groups are found";
    EXPECT_EQ(key->type, "GoldKey");
    EXPECT_EQ(key->shape, ObjectShape::Rectangle);
    EXPECT_FLOAT_EQ(key->rotation, 45);
    std::vector<std::string> names;
    for (const Property& p : key->properties.list) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"door", "count", "speed", "shiny", "tint", "sound",
                                               "label", "tuning", "none"}));
    const Properties& props = key->properties;
    EXPECT_EQ(props.find("door")->type, PropertyType::Object);
    EXPECT_EQ(findObject(map, props.find("door")->value.get<int>())->name, "Door");
    EXPECT_EQ(props.find("count")->value, 3);
    EXPECT_TRUE(props.find("speed")->value.is_number_float()) << "floats written as 3 stay floats";
    EXPECT_EQ(props.find("shiny")->value, true);
    const auto tint = parseColor(props.find("tint")->value.get<std::string>());
    ASSERT_TRUE(tint);
    EXPECT_FLOAT_EQ(tint->r, 1);
    EXPECT_FLOAT_EQ(tint->g, 0);
    EXPECT_NEAR(tint->a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(props.find("sound")->value, "content/audio/key.wav");
    EXPECT_EQ(props.find("label")->value, "gold");
    EXPECT_EQ(props.find("tuning")->type, PropertyType::Class);
    EXPECT_EQ(props.find("tuning")->propertyType, "Tuning");
    EXPECT_EQ(props.find("tuning")->value["jump"], 4.5);
    EXPECT_EQ(props.find("none")->value, 0);
    EXPECT_EQ(props.find("missing"), nullptr);

    const Object* door = findObject(map, 2);
    EXPECT_EQ(door->type, "GoldDoor") << "\"class\" is read like \"type\"";
    EXPECT_EQ(door->shape, ObjectShape::Tile);
    EXPECT_EQ(door->gid, 2u);
    EXPECT_EQ(door->flips, FlipHorizontal);
    EXPECT_FALSE(door->visible);

    const Object* bounds = findObject(map, 3);
    EXPECT_EQ(bounds->shape, ObjectShape::Polygon);
    ASSERT_EQ(bounds->points.size(), 3u);
    EXPECT_EQ(bounds->points[2], (Vec2{64, 48}));
    EXPECT_EQ(findObject(map, 4)->shape, ObjectShape::Polyline);
    EXPECT_EQ(findObject(map, 4)->points.size(), 2u);
    EXPECT_EQ(findObject(map, 5)->shape, ObjectShape::Point);
    EXPECT_EQ(findObject(map, 6)->shape, ObjectShape::Ellipse);
    EXPECT_EQ(findObject(map, 7)->shape, ObjectShape::Text);
    const Object* crate = findObject(map, 8);
    EXPECT_FLOAT_EQ(crate->width, 16) << "a tile object without a size takes its tile's";
    EXPECT_FLOAT_EQ(crate->height, 16);
    EXPECT_EQ(findObject(map, 9), nullptr);
}

TEST(TiledLoader, LoadsExternalTilesetsRelativeToTheMap) {
    std::string error;
    const auto map = loadMap(kFixtures + "/level.tmj", error);
    ASSERT_TRUE(map) << error;
    ASSERT_EQ(map->tilesets.size(), 1u);
    const Tileset& tiles = map->tilesets[0];
    EXPECT_EQ(tiles.name, "tiles");
    EXPECT_EQ(tiles.firstGid, 1);
    EXPECT_EQ(tiles.sourcePath, kFixtures + "/tilesets/tiles.tsj");
    EXPECT_EQ(tiles.imagePath, kFixtures + "/tilesets/tiles.png")
        << "the image is relative to the tileset file, not the map";
    EXPECT_EQ(tiles.columns, 4);
    EXPECT_EQ(tiles.tileCount, 4);
    EXPECT_EQ(tiles.properties.find("theme")->value, "cave");
    ASSERT_NE(tiles.tile(0), nullptr);
    EXPECT_EQ(tiles.tile(0)->type, "Solid");
    EXPECT_EQ(tiles.tile(0)->properties.find("collider")->value, true);
    EXPECT_EQ(tiles.tile(1), nullptr);
    ASSERT_EQ(tiles.tile(2)->animation.size(), 2u);
    EXPECT_EQ(tiles.tile(2)->animation[1].tileId, 1);
    EXPECT_EQ(tiles.tile(2)->animation[1].durationMs, 150);
    EXPECT_EQ(tilesetForGid(*map, 4), &tiles);
    EXPECT_EQ(tilesetForGid(*map, 5), nullptr);
    EXPECT_EQ(map->path, kFixtures + "/level.tmj");

    // A map in another folder reaches the same tileset through "..".
    json doc = baseMap();
    doc["tilesets"] = json::parse(R"([{ "firstgid": 1, "source": "../tilesets/tiles.tsj" }])");
    const Loaded other = load(doc, kFixtures + "/levels/other.tmj");
    ASSERT_TRUE(other.map) << other.error;
    EXPECT_EQ(other.map->tilesets[0].imagePath, kFixtures + "/tilesets/tiles.png");
}

TEST(TiledLoader, ResolvesPathsInTheFrameOfTheMapPath) {
    const struct {
        const char* mapPath;
        const char* image;
        const char* expected;
    } cases[] = {
        {"content/levels/a.tmj", "../art/terrain.png", "content/art/terrain.png"},
        {"/games/resolute/levels/a.tmj", "../art/terrain.png", "/games/resolute/art/terrain.png"},
        {"a.tmj", "../art/terrain.png", "../art/terrain.png"},
        {"content/levels/a.tmj", "/opt/art/t.png", "/opt/art/t.png"},
        {"content/levels/a.tmj", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mapPath + std::string(" + ") + c.image);
        json doc = baseMap();
        doc["tilesets"][0]["image"] = c.image;
        if (!*c.image) doc["tilesets"][0]["columns"] = 0;  // an image collection
        const Loaded r = load(doc, c.mapPath);
        ASSERT_TRUE(r.map) << r.error;
        EXPECT_EQ(r.map->tilesets[0].imagePath, c.expected);
    }
}

// Every path a map or its tileset writes must stay inside the content root: a map cannot make
// the game read (or show) any other file of the machine.
TEST(TiledLoader, PathsThatLeaveTheContentRootAreRefusedWithTheirPlace) {
    const std::string root = kFixtures;
    const std::string mapPath = root + "/levels/a.tmj";
    const struct {
        const char* what;
        const char* tilesets;  // the map's "tilesets" list
        const char* fragment;  // in the error, beside the map's name
    } cases[] = {
        {"an external tileset climbing out",
         R"([{"firstgid": 1, "source": "../../../../etc/passwd.tsj"}])",
         "tileset \"../../../../etc/passwd.tsj\": path \"../../../../etc/passwd.tsj\" leaves the "
         "content folder"},
        {"an external tileset by absolute path", R"([{"firstgid": 1, "source": "/etc/x.tsj"}])",
         "path \"/etc/x.tsj\" leaves the content folder"},
        {"an embedded tileset image climbing out",
         R"([{"firstgid": 1, "name": "t", "tilewidth": 16, "tileheight": 16, "tilecount": 8,
              "columns": 4, "image": "../../../outside.png", "imagewidth": 64, "imageheight": 32}])",
         "tileset \"t\": path \"../../../outside.png\" leaves the content folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json doc = baseMap();
        doc["tilesets"] = json::parse(c.tilesets);
        std::string error;
        EXPECT_FALSE(loadMapFromString(doc.dump(), mapPath, error, root));
        EXPECT_NE(error.find(mapPath), std::string::npos) << error;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
    // The same reach inside the root is fine, and without a root nothing is held back.
    json inside = baseMap();
    inside["tilesets"] = json::parse(R"([{"firstgid": 1, "source": "../tilesets/tiles.tsj"}])");
    std::string error;
    EXPECT_TRUE(loadMapFromString(inside.dump(), mapPath, error, root)) << error;
    json outside = baseMap();
    outside["tilesets"][0]["image"] = "../../../outside.png";
    EXPECT_TRUE(loadMapFromString(outside.dump(), mapPath, error)) << error;
}

// --- broken maps -------------------------------------------------------------------------------

struct BrokenCase {
    const char* name;
    std::function<void(json&)> breakIt;  // applied to a map with a "Ground" layer and a "Key"
    std::string expected;                // a fragment of the message, after the file name
};

json wellFormedMap() {
    json doc = baseMap();
    doc["layers"].push_back(tileLayer("Ground", {1, 2, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}));
    doc["layers"].push_back(objectLayer("Elements", json::parse(R"([
        { "id": 17, "name": "Key", "type": "GoldKey", "x": 16, "y": 16, "width": 16, "height": 16,
          "properties": [{ "name": "count", "type": "int", "value": 1 }] }])")));
    return doc;
}

json& ground(json& doc) {
    return doc["layers"][0];
}
json& key(json& doc) {
    return doc["layers"][1]["objects"][0];
}

TEST(TiledLoader, RejectsBrokenMapsNamingThePlace) {
    const std::vector<BrokenCase> cases = {
        {"not an object", [](json& d) { d = json::array(); },
         "a map must be a JSON object, not an array"},
        {"a tileset file", [](json& d) { d["type"] = "tileset"; },
         "this is not a map (its type is \"tileset\")"},
        {"isometric", [](json& d) { d["orientation"] = "isometric"; },
         "orientation \"isometric\" is not supported"},
        {"infinite", [](json& d) { d["infinite"] = true; }, "infinite maps are not supported"},
        {"missing width", [](json& d) { d.erase("width"); }, "missing \"width\""},
        {"width as text", [](json& d) { d["width"] = "4"; },
         "\"width\" must be a whole number, not a string"},
        {"zero tile size", [](json& d) { d["tilewidth"] = 0; },
         "\"tilewidth\" is 0, expected at least 1"},
        {"short csv data", [](json& d) { ground(d)["data"].erase(11); },
         "layer \"Ground\": data has 11 entries, expected 12 (4x3)"},
        {"negative gid", [](json& d) { ground(d)["data"][3] = -1; },
         "layer \"Ground\": data entry 4 is -1, not a gid"},
        {"short base64 data",
         [](json& d) {
             ground(d)["encoding"] = "base64";
             ground(d)["data"] = base64OfGids(std::vector<uint32_t>(11, 1));
         },
         "layer \"Ground\": data decodes to 44 bytes, expected 48 (4 per tile, 4x3)"},
        {"bad base64",
         [](json& d) {
             ground(d)["encoding"] = "base64";
             ground(d)["data"] = "AAAA*AAA";
         },
         "layer \"Ground\": data is not valid base64 (at character 5)"},
        {"zlib",
         [](json& d) {
             ground(d)["encoding"] = "base64";
             ground(d)["compression"] = "zlib";
             ground(d)["data"] = "eJxjYGBgAAAABAAB";
         },
         "layer \"Ground\": tile data is compressed with \"zlib\", which is not supported"},
        {"unknown encoding", [](json& d) { ground(d)["encoding"] = "hex"; },
         "layer \"Ground\": unknown encoding \"hex\""},
        {"layer size", [](json& d) { ground(d)["width"] = 5; },
         "layer \"Ground\": is 5x3 tiles but the map is 4x3"},
        {"chunks", [](json& d) { ground(d)["chunks"] = json::array(); },
         "tile data comes in chunks"},
        {"gid beyond the tilesets", [](json& d) { ground(d)["data"][1] = 99; },
         "layer \"Ground\": cell (1, 0) has gid 99, which is beyond every tileset (the last gid is "
         "8)"},
        {"gid with no tilesets", [](json& d) { d["tilesets"] = json::array(); },
         "layer \"Ground\": cell (0, 0) has gid 1, but the map has no tilesets"},
        {"tile object beyond the tilesets", [](json& d) { key(d)["gid"] = 50; },
         "object 17 \"Key\": has gid 50, which is beyond every tileset"},
        {"dangling reference",
         [](json& d) {
             key(d)["properties"].push_back({{"name", "door"}, {"type", "object"}, {"value", 99}});
         },
         "object 17 \"Key\": property \"door\" refers to object 99, which does not exist"},
        {"dangling reference on a layer",
         [](json& d) {
             ground(d)["properties"] = {{{"name", "target"}, {"type", "object"}, {"value", 5}}};
         },
         "layer \"Ground\": property \"target\" refers to object 5, which does not exist"},
        {"object id used twice",
         [](json& d) {
             json twin = key(d);
             twin["name"] = "Twin";
             d["layers"][1]["objects"].push_back(twin);
         },
         "object 17 \"Twin\": id 17 is also used by object \"Key\""},
        {"template", [](json& d) { key(d)["template"] = "key.tj"; },
         "object 17 \"Key\": comes from the template \"key.tj\"; templates are not supported"},
        {"short polygon",
         [](json& d) {
             key(d)["polygon"] = {{{"x", 0}, {"y", 0}}, {{"x", 1}, {"y", 0}}};
         },
         "object 17 \"Key\": a polygon needs at least 3 points, it has 2"},
        {"unknown layer type", [](json& d) { ground(d)["type"] = "tilemap"; },
         "layer \"Ground\": unknown layer type \"tilemap\""},
        {"unknown property type", [](json& d) { key(d)["properties"][0]["type"] = "vector"; },
         "object 17 \"Key\": property \"count\": unknown property type \"vector\""},
        {"property of the wrong type", [](json& d) { key(d)["properties"][0]["value"] = "1"; },
         "object 17 \"Key\": property \"count\": \"value\" must be a whole number, not a string"},
        {"property without a value", [](json& d) { key(d)["properties"][0].erase("value"); },
         "property \"count\": missing \"value\""},
        {"bad colour",
         [](json& d) {
             key(d)["properties"][0] = {{"name", "tint"}, {"type", "color"}, {"value", "red"}};
         },
         "property \"tint\": value \"red\" is not a colour"},
        {"old properties format",
         [](json& d) {
             key(d)["properties"] = {{"count", 1}};
         },
         "\"properties\" must be a list (as Tiled 1.2 and later write), not an object"},
        {"groups nested too deep",
         [](json& d) {
             json inner = json::array();
             for (int i = 0; i < 70; ++i)
                 inner = json::array({{{"type", "group"}, {"name", "g"}, {"layers", inner}}});
             d["layers"] = inner;
         },
         "groups are nested more than 64 deep"},
        {"image without columns", [](json& d) { d["tilesets"][0]["columns"] = 0; },
         "tileset \"terrain\": has an image but 0 columns"},
        {"tile id beyond the tileset",
         [](json& d) {
             d["tilesets"][0]["tiles"] = {{{"id", 9}}};
         },
         "tileset \"terrain\": tile 9: id is beyond the tileset's 8 tiles"},
        {"animation of a missing tile",
         [](json& d) {
             d["tilesets"][0]["tiles"] = {
                 {{"id", 1}, {"animation", {{{"tileid", 12}, {"duration", 100}}}}}};
         },
         "tileset \"terrain\": tile 1: animation shows tile 12, which is not in the tileset"},
        {"overlapping tilesets",
         [](json& d) {
             json second = d["tilesets"][0];
             second["name"] = "props";
             second["firstgid"] = 5;
             d["tilesets"].push_back(second);
         },
         "tileset \"props\": firstgid 5 overlaps tileset \"terrain\", which covers gids 1-8"},
        {"missing tileset file",
         [](json& d) {
             d["tilesets"] = {{{"firstgid", 1}, {"source", "../sets/gone.tsj"}}};
         },
         "tileset \"../sets/gone.tsj\": cannot read tileset file \"sets/gone.tsj\" (No such file "
         "or directory)"},
        {"XML tileset",
         [](json& d) {
             d["tilesets"] = {{{"firstgid", 1}, {"source", "terrain.tsx"}}};
         },
         "tileset \"terrain.tsx\": XML tilesets are not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json doc = wellFormedMap();
        c.breakIt(doc);
        const Loaded r = load(doc);
        EXPECT_FALSE(r.map);
        EXPECT_EQ(r.error.rfind("levels/a.tmj: ", 0), 0u) << r.error;
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
    }
    ASSERT_TRUE(load(wellFormedMap()).map) << "the unbroken map must load";
}

TEST(TiledLoader, RejectsUnreadableTextWithLineAndColumn) {
    const struct {
        const char* name;
        std::string text;
        std::string path;
        std::string expected;  // the whole message
    } cases[] = {
        {"syntax error", "{\n  \"width\": 4,\n  \"height\": ,\n}", "levels/a.tmj",
         "levels/a.tmj: malformed JSON at line 3, column 13: value - unexpected ','; expected '[', "
         "'{', or a literal"},
        {"empty file", "", "levels/a.tmj",
         "levels/a.tmj: malformed JSON at line 1, column 1: value - unexpected end of input; "
         "expected '[', '{', or a literal"},
        {"nesting beyond reason", std::string(5000, '[') + std::string(5000, ']'), "levels/a.tmj",
         "levels/a.tmj: malformed JSON at line 1, column 1001: nested more than 1000 levels deep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(loadMapFromString(c.text, c.path, error));
        EXPECT_EQ(error, c.expected);
    }

    std::string error;
    EXPECT_FALSE(loadMap(kFixtures + "/no-such-map.tmj", error));
    EXPECT_EQ(error,
              kFixtures + "/no-such-map.tmj: cannot read the map (No such file or directory)");

    // A broken tileset file is named itself.
    json doc = baseMap();
    doc["tilesets"] = json::parse(R"([{ "firstgid": 1, "source": "tilesets/broken.tsj" }])");
    const Loaded r = load(doc, kFixtures + "/a.tmj");
    EXPECT_FALSE(r.map);
    EXPECT_EQ(r.error.rfind(kFixtures + "/tilesets/broken.tsj: malformed JSON at line 3", 0), 0u)
        << r.error;
}

// Every cut and every stray byte must come back as a map or a message, never a crash.
TEST(TiledLoader, SurvivesTruncatedAndCorruptedMaps) {
    std::string error;
    std::string text;
    {
        json doc = wellFormedMap();
        doc["layers"][1]["objects"][0]["polygon"] = {
            {{"x", 0}, {"y", 0}}, {{"x", 16}, {"y", 0}}, {{"x", 0}, {"y", 8}}};
        doc["layers"][1]["objects"][0]["properties"].push_back(
            {{"name", "self"}, {"type", "object"}, {"value", 17}});
        doc["layers"].push_back(
            {{"type", "group"},
             {"name", "G"},
             {"layers", {tileLayer("T", std::vector<uint32_t>(12, 0x80000001u))}}});
        doc["layers"][2]["layers"][0]["encoding"] = "base64";
        doc["layers"][2]["layers"][0]["data"] =
            base64OfGids(std::vector<uint32_t>(12, 0x80000001u));
        text = doc.dump(1);
    }
    ASSERT_TRUE(loadMapFromString(text, "f.tmj", error)) << error;

    auto check = [&](const std::string& variant) {
        std::string message;
        const auto map = loadMapFromString(variant, "f.tmj", message);
        if (!map) {
            EXPECT_EQ(message.rfind("f.tmj: ", 0), 0u) << message;
        }
    };
    for (size_t cut = 0; cut < text.size(); ++cut) check(text.substr(0, cut));
    std::mt19937 rng(99);
    const std::string bytes = "{}[]\",:0123456789-e.tfn\\ \xff";
    for (int i = 0; i < 3000; ++i) {
        std::string variant = text;
        for (int k = 0; k < 3; ++k) variant[rng() % variant.size()] = bytes[rng() % bytes.size()];
        check(variant);
    }
}

}  // namespace
}  // namespace engine::tiled
