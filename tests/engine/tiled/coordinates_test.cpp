#include <gtest/gtest.h>

#include "engine/tiled/loader.h"
#include "tests/engine/tiled/map_test_support.h"

namespace engine::tiled {
namespace {

using namespace testing;

// The 4x3 test map is 64x48 pixels (world y = 3 - pixel y / 16), with a second tileset (gids
// 9-16) whose tile objects are anchored at their centre.
json coordinateDoc() {
    json doc = baseMap();
    json centred = doc["tilesets"][0];
    centred["name"] = "centred";
    centred["firstgid"] = 9;
    centred["objectalignment"] = "center";
    doc["tilesets"].push_back(centred);
    return doc;
}

TEST(TiledCoordinates, PointsAndRowsFlipToYUp) {
    const Loaded r = load(coordinateDoc());
    ASSERT_TRUE(r.map) << r.error;
    const Map& map = *r.map;
    EXPECT_EQ(toWorld(map, {0, 0}), (Vec2{0, 3})) << "Tiled's top-left is the map's top-left";
    EXPECT_EQ(toWorld(map, {64, 48}), (Vec2{4, 0}));
    EXPECT_EQ(toWorld(map, {24, 40}), (Vec2{1.5f, 0.5f}));
    EXPECT_EQ(worldRow(map, 0), 2);
    EXPECT_EQ(worldRow(map, 2), 0);
}

struct RectCase {
    const char* name;
    const char* object;  // JSON
    Vec2 layerOffset;
    Vec2 centre, size;
    float rotation;
};

TEST(TiledCoordinates, ObjectBoxesKnowTheirAnchor) {
    const std::vector<RectCase> cases = {
        {"rectangle: (x, y) is the top-left corner",
         R"({"x": 16, "y": 0, "width": 32, "height": 16})",
         {},
         {2, 2.5f},
         {2, 1},
         0},
        {"tile object: (x, y) is the bottom-left corner",
         R"({"gid": 1, "x": 16, "y": 48, "width": 16, "height": 16})",
         {},
         {1.5f, 0.5f},
         {1, 1},
         0},
        {"flipped tile object: flipping does not move the anchor",
         R"({"gid": 2147483649, "x": 16, "y": 48, "width": 16, "height": 16})",
         {},
         {1.5f, 0.5f},
         {1, 1},
         0},
        {"scaled tile object",
         R"({"gid": 1, "x": 0, "y": 48, "width": 32, "height": 32})",
         {},
         {1, 1},
         {2, 2},
         0},
        {"tile object of a centre-aligned tileset",
         R"({"gid": 9, "x": 24, "y": 24, "width": 16, "height": 16})",
         {},
         {1.5f, 1.5f},
         {1, 1},
         0},
        {"rectangle turned 90° clockwise about its top-left corner",
         R"({"x": 0, "y": 0, "width": 32, "height": 16, "rotation": 90})",
         {},
         {-0.5f, 2},
         {2, 1},
         -90},
        {"tile object turned 90° clockwise about its bottom-left corner",
         R"({"gid": 1, "x": 16, "y": 48, "width": 16, "height": 16, "rotation": 90})",
         {},
         {1.5f, -0.5f},
         {1, 1},
         -90},
        {"point", R"({"point": true, "x": 8, "y": 40})", {}, {0.5f, 0.5f}, {0, 0}, 0},
        {"polygon: the box around its points",
         R"({"x": 16, "y": 16, "polygon": [{"x": 0, "y": 0}, {"x": 32, "y": 0}, {"x": 32, "y": 16}]})",
         {},
         {2, 1.5f},
         {2, 1},
         0},
        {"rectangle in an offset layer",
         R"({"x": 16, "y": 0, "width": 32, "height": 16})",
         {8, 16},
         {2.5f, 1.5f},
         {2, 1},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json doc = coordinateDoc();
        json object = json::parse(c.object);
        object["id"] = 1;
        doc["layers"].push_back(objectLayer("Objects", {object}));
        const Loaded r = load(doc);
        ASSERT_TRUE(r.map) << r.error;
        const WorldRect rect = objectWorldRect(*r.map, r.map->layers[0].objects[0], c.layerOffset);
        EXPECT_NEAR(rect.centre.x, c.centre.x, 1e-5);
        EXPECT_NEAR(rect.centre.y, c.centre.y, 1e-5);
        EXPECT_NEAR(rect.size.x, c.size.x, 1e-5);
        EXPECT_NEAR(rect.size.y, c.size.y, 1e-5);
        EXPECT_FLOAT_EQ(rect.rotation, c.rotation);
    }
}

TEST(TiledCoordinates, ObjectOutlinesInWorldUnits) {
    json doc = baseMap();
    doc["layers"].push_back(objectLayer("Objects", json::parse(R"([
        {"id": 1, "x": 16, "y": 16, "polygon": [{"x": 0, "y": 0}, {"x": 32, "y": 0}, {"x": 32, "y": 16}]},
        {"id": 2, "x": 0, "y": 0, "width": 32, "height": 16, "rotation": 90},
        {"id": 3, "gid": 1, "x": 16, "y": 48, "width": 16, "height": 16}])")));
    const Loaded r = load(doc);
    ASSERT_TRUE(r.map) << r.error;
    const auto& objects = r.map->layers[0].objects;
    auto near = [](const std::vector<Vec2>& got, const std::vector<Vec2>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-5) << "point " << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-5) << "point " << i;
        }
    };
    near(objectWorldPoints(*r.map, objects[0]), {{1, 2}, {3, 2}, {3, 1}});
    near(objectWorldPoints(*r.map, objects[1]), {{0, 3}, {0, 1}, {-1, 1}, {-1, 3}});
    near(objectWorldPoints(*r.map, objects[2]), {{1, 1}, {2, 1}, {2, 0}, {1, 0}});
}

}  // namespace
}  // namespace engine::tiled
