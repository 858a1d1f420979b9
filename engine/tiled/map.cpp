/*
 * Looks things up in a loaded map and converts its pixel geometry to world units. Stored gids are
 * split into tile and flip flags first, because the tileset lookup compares bare gids. Object
 * geometry is worked out in pixels: the box is placed relative to its anchor, offsets are turned
 * about that anchor, the object and layer positions are added, and toWorld flips and scales last.
 * Pointers returned by the lookups point into the map, so they hold only while its vectors stay
 * unchanged.
 */
#include "engine/tiled/map.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::tiled {

namespace {

constexpr uint32_t kFlippedHorizontally = 0x80000000u;
constexpr uint32_t kFlippedVertically = 0x40000000u;
constexpr uint32_t kFlippedDiagonally = 0x20000000u;
constexpr uint32_t kRotatedHexagonal120 = 0x10000000u;
// Covers the hexagonal bit too, so that bit cannot stay behind in a gid and push it past every
// tileset's range.
constexpr uint32_t kFlagMask =
    kFlippedHorizontally | kFlippedVertically | kFlippedDiagonally | kRotatedHexagonal120;

// Searches depth first: a layer's own objects, then its children, then the next layer. With
// duplicate ids the first one met in that order wins.
const Object* findObjectIn(const std::vector<Layer>& layers, int id) {
    for (const Layer& layer : layers) {
        for (const Object& object : layer.objects)
            if (object.id == id) return &object;
        if (const Object* found = findObjectIn(layer.children, id)) return found;
    }
    return nullptr;
}

// Where the anchor sits on the object's box, as fractions of its size from the top-left (y down).
Vec2 anchorOf(const Map& map, const Object& object) {
    if (object.shape != ObjectShape::Tile) return {0, 0};
    const Tileset* tileset = tilesetForGid(map, object.gid);
    // A gid that no tileset claims is treated like an unspecified alignment, so the object still
    // gets the bottom-left anchor.
    switch (tileset ? tileset->objectAlignment : ObjectAlignment::Unspecified) {
        case ObjectAlignment::TopLeft:
            return {0, 0};
        case ObjectAlignment::Top:
            return {0.5f, 0};
        case ObjectAlignment::TopRight:
            return {1, 0};
        case ObjectAlignment::Left:
            return {0, 0.5f};
        case ObjectAlignment::Center:
            return {0.5f, 0.5f};
        case ObjectAlignment::Right:
            return {1, 0.5f};
        case ObjectAlignment::Bottom:
            return {0.5f, 1};
        case ObjectAlignment::BottomRight:
            return {1, 1};
        case ObjectAlignment::Unspecified:
        case ObjectAlignment::BottomLeft:
            break;
    }
    return {0, 1};
}

// Turns an offset from the object's anchor by its rotation. Tiled's rotation is clockwise on a
// y-down screen, which is the ordinary rotation matrix in y-down coordinates.
Vec2 rotated(Vec2 offset, float degrees) {
    if (degrees == 0) return offset;
    const double radians = degrees * std::numbers::pi / 180.0;
    const float c = static_cast<float>(std::cos(radians)),
                s = static_cast<float>(std::sin(radians));
    return {offset.x * c - offset.y * s, offset.x * s + offset.y * c};
}

// The object's box relative to its anchor, in pixels (y down): top-left corner and size.
void localBox(const Map& map, const Object& object, Vec2& topLeft, Vec2& size) {
    if (object.shape == ObjectShape::Polygon || object.shape == ObjectShape::Polyline) {
        // Without points there is no front() to start the bounds from, so the box collapses to the
        // anchor.
        if (object.points.empty()) {
            topLeft = size = {};
            return;
        }
        Vec2 lo = object.points.front(), hi = lo;
        for (const Vec2& p : object.points) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        topLeft = lo;
        size = hi - lo;
        return;
    }
    if (object.shape == ObjectShape::Point) {
        topLeft = size = {};
        return;
    }
    const Vec2 anchor = anchorOf(map, object);
    size = {object.width, object.height};
    // A 16x32 tile object anchored bottom-left, {0, 1}, gets the top-left corner (0, -32): its box
    // lies above its position.
    topLeft = {-anchor.x * size.x, -anchor.y * size.y};
}

}  // namespace

// Duplicate names are possible in the list; the first one is returned.
const Property* Properties::find(std::string_view name) const {
    for (const Property& p : list)
        if (p.name == name) return &p;
    return nullptr;
}

TileRef splitGid(uint32_t stored) {
    TileRef ref;
    // For example 0xA0000003 gives gid 3 with the horizontal and diagonal flags, so flips is 1 | 4
    // = 5.
    ref.gid = stored & ~kFlagMask;
    if (stored & kFlippedHorizontally) ref.flips |= FlipHorizontal;
    if (stored & kFlippedVertically) ref.flips |= FlipVertical;
    if (stored & kFlippedDiagonally) ref.flips |= FlipDiagonal;
    return ref;
}

const TileInfo* Tileset::tile(int localId) const {
    // The binary search relies on tiles being sorted by id. It stops at the first id not below
    // localId, which may be a later tile, hence the equality check.
    auto it = std::lower_bound(tiles.begin(), tiles.end(), localId,
                               [](const TileInfo& t, int id) { return t.id < id; });
    return it != tiles.end() && it->id == localId ? &*it : nullptr;
}

int Tileset::gidCount() const {
    // In an image collection, ids can run past the count once tiles have been removed.
    int count = tileCount;
    // The last entry has the highest id because tiles is sorted. With tileCount 3 and a last id of
    // 7 the range is 8 gids, some of which may name removed tiles.
    if (!tiles.empty()) count = std::max(count, tiles.back().id + 1);
    return count;
}

bool Tileset::contains(uint32_t gid) const {
    // The first test keeps the unsigned subtraction from wrapping round. With firstGid 10 and 8
    // gids, 10 to 17 belong to the tileset and 18 does not.
    return gid >= static_cast<uint32_t>(firstGid) &&
           gid - static_cast<uint32_t>(firstGid) < static_cast<uint32_t>(gidCount());
}

uint32_t Layer::gidAt(int column, int row) const {
    if (column < 0 || row < 0 || column >= width || row >= height) return 0;
    const size_t i = static_cast<size_t>(row) * static_cast<size_t>(width) + column;
    // Guards against a gids list shorter than width times height, as in a layer that holds no tile
    // data.
    return i < gids.size() ? gids[i] : 0;
}

const Object* findObject(const Map& map, int id) {
    return findObjectIn(map.layers, id);
}

const Layer* findLayer(const Map& map, std::string_view path) {
    const std::vector<Layer>* level = &map.layers;
    const Layer* found = nullptr;
    while (true) {
        const size_t slash = path.find('/');
        // Without a slash, substr takes the whole rest of the path, which makes this the last
        // name.
        const std::string_view name = path.substr(0, slash);
        found = nullptr;
        for (const Layer& layer : *level) {
            if (layer.name == name) {
                found = &layer;
                break;
            }
        }
        // There is no going back to a later layer of the same name: if the first "A" has no child
        // "B", "A/B" is not found even when a second "A" has one.
        if (!found || slash == std::string_view::npos) return found;
        path.remove_prefix(slash + 1);
        level = &found->children;
    }
}

const Tileset* tilesetForGid(const Map& map, uint32_t gid) {
    for (const Tileset& tileset : map.tilesets)
        if (tileset.contains(gid)) return &tileset;
    return nullptr;
}

std::optional<Color> parseColor(std::string_view text) {
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    uint32_t bits = 0;
    for (char c : text.substr(1)) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // Each digit shifts the earlier ones up by four bits, so eight digits fill the 32 bits
        // exactly and alpha ends up on top.
        bits = bits << 4 | static_cast<uint32_t>(digit);
    }
    if (text.size() == 7) bits |= 0xFF000000u;  // no alpha written: opaque
    auto channel = [&](int shift) { return static_cast<float>((bits >> shift) & 0xFF) / 255.0f; };
    // Reads the bytes as AARRGGBB but fills Color with alpha last. "#80FF0000" gives red 1, green
    // and blue 0 and alpha 128/255, about 0.5.
    return Color{channel(16), channel(8), channel(0), channel(24)};
}

Vec2 toWorld(const Map& map, Vec2 pixel) {
    // A map without a tile size is scaled as if its tiles were one pixel, which avoids dividing by
    // zero.
    const float tw = map.tileWidth > 0 ? static_cast<float>(map.tileWidth) : 1.0f;
    const float th = map.tileHeight > 0 ? static_cast<float>(map.tileHeight) : 1.0f;
    // On a map 3 tiles high with 16-pixel tiles, pixel (24, 16) becomes (1.5, 2).
    return {pixel.x / tw, static_cast<float>(map.height) - pixel.y / th};
}

int worldRow(const Map& map, int tiledRow) {
    // The extra 1 is there because a row is a cell, not an edge: with height 3, row 0 becomes 2
    // and row 2 becomes 0.
    return map.height - 1 - tiledRow;
}

WorldRect objectWorldRect(const Map& map, const Object& object, Vec2 layerOffset) {
    Vec2 topLeft, size;
    localBox(map, object, topLeft, size);
    const Vec2 origin = Vec2{object.x, object.y} + layerOffset;
    // The centre is turned about the anchor, not the box about its centre. For a 16x32 bottom-left
    // tile object at 90 degrees, the offset (8, -16) becomes (16, 8).
    const Vec2 centre = origin + rotated(topLeft + size * 0.5f, object.rotation);
    const float tw = map.tileWidth > 0 ? static_cast<float>(map.tileWidth) : 1.0f;
    const float th = map.tileHeight > 0 ? static_cast<float>(map.tileHeight) : 1.0f;
    // The sign of the rotation changes because flipping y turns clockwise into counter-clockwise.
    return {toWorld(map, centre), {size.x / tw, size.y / th}, -object.rotation};
}

std::vector<Vec2> objectWorldPoints(const Map& map, const Object& object, Vec2 layerOffset) {
    const Vec2 origin = Vec2{object.x, object.y} + layerOffset;
    std::vector<Vec2> local;
    switch (object.shape) {
        case ObjectShape::Polygon:
        case ObjectShape::Polyline:
            local = object.points;
            break;
        case ObjectShape::Point:
            local = {{0, 0}};
            break;
        // Rectangles, ellipses, text and tile objects all give box corners, in the order top-left,
        // top-right, bottom-right, bottom-left as seen before rotation.
        default: {
            Vec2 topLeft, size;
            localBox(map, object, topLeft, size);
            local = {topLeft, topLeft + Vec2{size.x, 0}, topLeft + size, topLeft + Vec2{0, size.y}};
        }
    }
    std::vector<Vec2> world;
    world.reserve(local.size());
    // Points are rotated in pixels before conversion; with tiles that are not square, turning them
    // after scaling would skew the shape.
    for (const Vec2& p : local) world.push_back(toWorld(map, origin + rotated(p, object.rotation)));
    return world;
}

}  // namespace engine::tiled
