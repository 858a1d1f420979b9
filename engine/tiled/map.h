// A level map as the Tiled editor (1.8) saves it in its JSON format, as plain data.
//
// Everything stays in Tiled's own pixel space: origin at the top-left corner of the map, y
// down, object positions and layer offsets in pixels, tile data row by row from the top row.
// The functions at the end convert to world space, where one tile is one world unit, y points
// up and the origin is the bottom-left corner of the map.
//
// Paths (tileset images, image layers, per-tile images, file properties) are resolved against
// the folder of the file that names them — the map or an external tileset — and given in the
// same frame as the path the map was loaded from: relative to the working folder when that was
// relative (so "content/levels/a.tmj" naming "../sprites/t.png" gives "content/sprites/t.png"),
// absolute when it was absolute. Separators are '/'.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine::tiled {

enum class PropertyType { String, Int, Float, Bool, Color, File, Object, Class };

/// A custom property as the designer typed it in Tiled.
struct Property {
    std::string name;
    PropertyType type = PropertyType::String;
    // string: a string; int: an integer; float: a number; bool: a boolean; color: "#AARRGGBB"
    // (or "" for unset); file: the resolved path (or ""); object: the id of the referenced
    // object, 0 for none; class: an object holding the members that differ from the defaults.
    nlohmann::json value;
    std::string propertyType;  // class properties: the name of the class
};

/// Custom properties in the order Tiled wrote them.
struct Properties {
    std::vector<Property> list;

    /// The property with this name, or nullptr.
    const Property* find(std::string_view name) const;
    /// True when there are no properties.
    bool empty() const { return list.empty(); }
};

/// Bits of a cell's or tile object's flip flags (Tiled stores them in the top bits of a gid).
enum FlipBits : uint8_t {
    FlipHorizontal = 1,
    FlipVertical = 2,
    FlipDiagonal = 4,  // swap x and y; with the other two this gives the 90° rotations
};

/// A gid with its flip flags taken out.
struct TileRef {
    uint32_t gid = 0;  // 0 means no tile
    uint8_t flips = 0;
};

/// Splits a gid as stored in the file into the tile's gid and its flip flags. The hexagonal
/// 120° bit means nothing on an orthogonal map and is dropped.
TileRef splitGid(uint32_t stored);

/// Where a tile object's position sits on its image (Tiled's "object alignment").
enum class ObjectAlignment {
    Unspecified,  // bottom-left on orthogonal maps
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight,
};

struct TileAnimationFrame {
    int tileId = 0;  // local id within the same tileset
    int durationMs = 0;
};

/// The per-tile data of a tileset: only tiles the designer gave something have an entry.
struct TileInfo {
    int id = 0;        // local id within the tileset
    std::string type;  // the tile's class ("type" in Tiled 1.8, "class" later)
    Properties properties;
    std::string imagePath;  // image-collection tilesets: the tile's own image
    int imageWidth = 0, imageHeight = 0;
    std::vector<TileAnimationFrame> animation;
};

struct Tileset {
    int firstGid = 1;
    std::string name;
    int tileWidth = 0, tileHeight = 0;
    int columns = 0;  // 0 for an image collection
    int tileCount = 0;
    int margin = 0, spacing = 0;
    std::string imagePath;  // empty for an image collection
    int imageWidth = 0, imageHeight = 0;
    int tileOffsetX = 0, tileOffsetY = 0;  // drawing offset of every tile, pixels
    ObjectAlignment objectAlignment = ObjectAlignment::Unspecified;
    std::string sourcePath;  // the external tileset file, resolved; empty when embedded
    Properties properties;
    std::vector<TileInfo> tiles;  // sorted by id

    /// The per-tile data of a local tile id, or nullptr if the tile has none.
    const TileInfo* tile(int localId) const;
    /// How many consecutive gids from firstGid belong to this tileset.
    int gidCount() const;
    /// True when the gid (flip flags removed) names a tile of this tileset.
    bool contains(uint32_t gid) const;
};

enum class ObjectShape { Rectangle, Point, Ellipse, Polygon, Polyline, Tile, Text };

struct Object {
    int id = 0;
    std::string name;
    std::string type;  // "type" in Tiled 1.8, "class" later: names the prefab
    ObjectShape shape = ObjectShape::Rectangle;
    // Rectangles, ellipses and text: (x, y) is the top-left corner. Tile objects: (x, y) is the
    // alignment point of the tileset, bottom-left by default. Points, polygons, polylines: the
    // origin the points are relative to. Rotation is in degrees, clockwise on screen, about
    // (x, y).
    float x = 0, y = 0, width = 0, height = 0, rotation = 0;
    bool visible = true;
    uint32_t gid = 0;  // tile objects: the tile, flip flags removed
    uint8_t flips = 0;
    std::vector<Vec2> points;  // polygons and polylines: pixels, relative to (x, y)
    Properties properties;
};

enum class LayerKind { Tile, Object, Group, Image };

struct Layer {
    LayerKind kind = LayerKind::Tile;
    std::string name;
    int id = 0;
    bool visible = true;
    float opacity = 1;
    float offsetX = 0, offsetY = 0;  // pixels, relative to the parent group
    Properties properties;

    // Tile layers: width×height cells row by row from the top row, gid 0 for an empty cell;
    // flips[i] holds the flip flags of gids[i].
    int width = 0, height = 0;
    std::vector<uint32_t> gids;
    std::vector<uint8_t> flips;
    // Object layers.
    std::vector<Object> objects;
    // Group layers, in drawing order (first is drawn first, like the map's own list).
    std::vector<Layer> children;
    // Image layers.
    std::string imagePath;

    /// The gid at a cell in Tiled's layout (row 0 at the top); 0 outside the layer.
    uint32_t gidAt(int column, int row) const;
};

struct Map {
    int width = 0, height = 0;          // in tiles
    int tileWidth = 0, tileHeight = 0;  // pixels per tile
    std::vector<Tileset> tilesets;      // sorted by firstGid
    std::vector<Layer> layers;          // in drawing order
    Properties properties;
    std::string path;  // the file it was loaded from, as given
};

/// The object with this id anywhere in the map (including inside groups), or nullptr.
const Object* findObject(const Map& map, int id);

/// The layer at a '/'-separated path of names from the top ("SceneMaps/Tilemaps_16x"), or
/// nullptr. The first match at each level wins.
const Layer* findLayer(const Map& map, std::string_view path);

/// The tileset a gid (flip flags removed) belongs to, or nullptr.
const Tileset* tilesetForGid(const Map& map, uint32_t gid);

/// Parses a Tiled colour, "#RRGGBB" or "#AARRGGBB"; nullopt if it is neither.
std::optional<Color> parseColor(std::string_view text);

/// Converts a point in map pixels to world units (1 tile = 1 unit, y up, origin bottom-left).
Vec2 toWorld(const Map& map, Vec2 pixel);

/// The world-space row of a tile layer row (Tiled counts rows from the top).
int worldRow(const Map& map, int tiledRow);

/// An object's box in world units.
struct WorldRect {
    Vec2 centre;
    Vec2 size;
    float rotation = 0;  // degrees, counter-clockwise (y up)
};

/// The world box of an object: rectangles, ellipses and text are anchored at their top-left
/// corner, tile objects at their tileset's alignment point (bottom-left by default), and
/// rotation turns the box about that anchor. Points give a zero-sized box at the point;
/// polygons and polylines the box around their points. `layerOffset` is the sum of the pixel
/// offsets of the object's layer and the groups above it.
WorldRect objectWorldRect(const Map& map, const Object& object, Vec2 layerOffset = {});

/// An object's outline in world units: polygon and polyline points, or the four corners of a
/// box shape, rotated like the object. The y flip reverses the winding of what was drawn.
std::vector<Vec2> objectWorldPoints(const Map& map, const Object& object, Vec2 layerOffset = {});

}  // namespace engine::tiled
