/*
 * Turns one entry of a map's tileset list into a Tileset and checks the gid ranges of a whole
 * list. readTilesetEntry takes the first gid from the entry, then hands either the entry itself or
 * the parsed contents of the file it names to readTilesetBody, which builds the tiles through
 * readTile. Failures throw through Place::fail, so a half-filled Tileset is not returned. Checks
 * that compare tiles wait until the tile list is complete, and checkGidRanges needs tilesets whose
 * first gids are already set.
 */
#include "engine/tiled/tileset_reader.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace engine::tiled::reading {

namespace {

// Gids above this collide with the flip flags in the top bits.
constexpr int64_t kLargestGid = 0x0FFFFFFF;

// Matches the name exactly, case included; anything else ends in fail(), which throws, so no
// return is needed after it.
ObjectAlignment alignmentFrom(const std::string& name, const Place& at) {
    static constexpr std::pair<const char*, ObjectAlignment> kNames[] = {
        {"unspecified", ObjectAlignment::Unspecified},
        {"topleft", ObjectAlignment::TopLeft},
        {"top", ObjectAlignment::Top},
        {"topright", ObjectAlignment::TopRight},
        {"left", ObjectAlignment::Left},
        {"center", ObjectAlignment::Center},
        {"right", ObjectAlignment::Right},
        {"bottomleft", ObjectAlignment::BottomLeft},
        {"bottom", ObjectAlignment::Bottom},
        {"bottomright", ObjectAlignment::BottomRight},
    };
    for (const auto& [text, value] : kNames)
        if (name == text) return value;
    at.fail("unknown object alignment " + inQuotes(name));
}

TileInfo readTile(json& entry, const Tileset& tileset, const Place& at) {
    TileInfo tile;
    // The id is read against the tileset's place because the tile's own place needs the id for its
    // name.
    tile.id = intField(entry, "id", at, std::nullopt, 0);
    const Place here = at.inside("tile " + std::to_string(tile.id));
    if (tile.id > kLargestGid) here.fail("id is too large");
    // Only a tileset with one shared image limits ids by its tile count: with 4 tiles, ids 0 to 3
    // pass and 4 fails. Without a shared image the ids may have gaps and exceed the count.
    if (!tileset.imagePath.empty() && tile.id >= tileset.tileCount)
        here.fail("id is beyond the tileset's " + std::to_string(tileset.tileCount) + " tiles");
    // Tiled 1.8 writes a tile's class as "type"; later versions as "class".
    tile.type = stringField(entry, "type", here, "");
    // "class" is looked up only when "type" is absent or empty, so a filled "type" wins if both
    // are present.
    if (tile.type.empty()) tile.type = stringField(entry, "class", here, "");
    tile.properties = readProperties(entry, here);
    tile.imagePath = resolvePath(here, stringField(entry, "image", here, ""));
    tile.imageWidth = intField(entry, "imagewidth", here, 0, 0);
    tile.imageHeight = intField(entry, "imageheight", here, 0, 0);
    if (const json* frames = member(entry, "animation")) {
        if (!frames->is_array())
            here.fail("\"animation\" must be a list, not " + typeName(*frames));
        for (size_t i = 0; i < frames->size(); ++i) {
            // Messages count frames from 1, while the index starts at 0.
            const Place frameAt = here.inside("animation frame " + std::to_string(i + 1));
            const json& frame = (*frames)[i];
            if (!frame.is_object()) frameAt.fail("must be an object, not " + typeName(frame));
            // Frame ids are only checked for being non-negative here. Whether they exist in the
            // tileset is decided in readTilesetBody, once the other tiles are known.
            tile.animation.push_back({intField(frame, "tileid", frameAt, std::nullopt, 0),
                                      intField(frame, "duration", frameAt, std::nullopt, 0)});
        }
    }
    return tile;
}

Tileset readTilesetBody(json& doc, const Place& at) {
    if (!doc.is_object()) at.fail("a tileset must be a JSON object, not " + typeName(doc));
    // A missing "type" is accepted; only a present one with another value is refused.
    if (const json* type = member(doc, "type"); type && *type != "tileset")
        at.fail("this is not a tileset (its type is " + brief(*type) + ")");
    Tileset tileset;
    tileset.name = stringField(doc, "name", at, "");
    tileset.tileWidth = intField(doc, "tilewidth", at, std::nullopt, 1);
    tileset.tileHeight = intField(doc, "tileheight", at, std::nullopt, 1);
    tileset.tileCount = intField(doc, "tilecount", at, std::nullopt, 0);
    tileset.columns = intField(doc, "columns", at, 0, 0);
    tileset.margin = intField(doc, "margin", at, 0, 0);
    tileset.spacing = intField(doc, "spacing", at, 0, 0);
    tileset.imagePath = resolvePath(at, stringField(doc, "image", at, ""));
    tileset.imageWidth = intField(doc, "imagewidth", at, 0, 0);
    tileset.imageHeight = intField(doc, "imageheight", at, 0, 0);
    if (!tileset.imagePath.empty() && tileset.columns == 0) at.fail("has an image but 0 columns");
    // The offsets are read without a minimum, so negative values are valid, unlike the sizes
    // above.
    if (const json* offset = member(doc, "tileoffset")) {
        tileset.tileOffsetX = intField(*offset, "x", at.inside("tileoffset"), 0);
        tileset.tileOffsetY = intField(*offset, "y", at.inside("tileoffset"), 0);
    }
    tileset.objectAlignment =
        alignmentFrom(stringField(doc, "objectalignment", at, "unspecified"), at);
    tileset.properties = readProperties(doc, at);

    if (auto tiles = doc.find("tiles"); tiles != doc.end()) {
        // Before Tiled 1.2 tiles were written as an id → tile object.
        if (!tiles->is_array()) at.fail("\"tiles\" must be a list, not " + typeName(*tiles));
        for (size_t i = 0; i < tiles->size(); ++i) {
            // The entry is taken by mutable reference because readProperties moves values out of
            // it.
            json& entry = (*tiles)[i];
            if (!entry.is_object())
                at.fail("tile entry " + std::to_string(i + 1) + " is " + typeName(entry));
            tileset.tiles.push_back(readTile(entry, tileset, at));
        }
        // Sorting by id puts equal ids next to each other, so the loop below finds duplicates by
        // comparing neighbours: ids 5, 2, 5 become 2, 5, 5 and the last pair fails.
        std::sort(tileset.tiles.begin(), tileset.tiles.end(),
                  [](const TileInfo& a, const TileInfo& b) { return a.id < b.id; });
        for (size_t i = 1; i < tileset.tiles.size(); ++i)
            if (tileset.tiles[i].id == tileset.tiles[i - 1].id)
                at.fail("tile " + std::to_string(tileset.tiles[i].id) + " appears twice");
    }
    // Runs after the tile list is filled, so that gidCount() is asked of the finished tileset and
    // a frame may show a tile listed later than the one it animates.
    for (const TileInfo& tile : tileset.tiles)
        for (const TileAnimationFrame& frame : tile.animation)
            if (frame.tileId >= tileset.gidCount())
                at.inside("tile " + std::to_string(tile.id))
                    .fail("animation shows tile " + std::to_string(frame.tileId) +
                          ", which is not in the tileset");
    return tileset;
}

}  // namespace

Tileset readTilesetEntry(json& entry, size_t index, const Source& map) {
    const Place entryAt{&map, "tileset " + std::to_string(index + 1)};
    if (!entry.is_object()) entryAt.fail("must be an object, not " + typeName(entry));
    const int firstGid = intField(entry, "firstgid", entryAt, std::nullopt, 1);

    Tileset tileset;
    if (const json* source = member(entry, "source")) {
        if (!source->is_string())
            entryAt.fail("\"source\" must be a path, not " + typeName(*source));
        const std::string written = source->get<std::string>();
        // From here on messages name the tileset by the path as written, which is easier to find
        // in the map than its position.
        const Place at{&map, "tileset " + inQuotes(written)};
        const std::string path = resolvePath(at, written);
        std::string ext = std::filesystem::path(path).extension().string();
        // Lower-casing makes ".TSX" match as well. The unsigned char parameter matters because
        // std::tolower is undefined for negative char values.
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (ext == ".tsx" || ext == ".xml")
            at.fail("XML tilesets are not supported; export it as a JSON tileset (.tsj)");
        std::string reason;
        const auto text = readTextFile(path, reason);
        if (!text) at.fail("cannot read tileset file " + inQuotes(path) + " (" + reason + ")");
        // Paths inside the tileset file resolve against that file's own folder but stay bound to
        // the map's root. The Place below points at this Source, so it must live until the body
        // has been read.
        const Source file = sourceFor(path, map.root);
        json doc = parseJson(*text, file.name);
        tileset = readTilesetBody(doc, Place{&file, ""});
        // Set after the body is read, because the assignment above replaces the whole Tileset;
        // firstGid below is set last for the same reason.
        tileset.sourcePath = path;
    } else {
        // This name only labels messages, so a missing or non-string one falls back to the entry's
        // number; readTilesetBody then reports a name of the wrong type itself.
        const json* named = member(entry, "name");
        const std::string name =
            named && named->is_string() ? named->get<std::string>() : std::to_string(index + 1);
        tileset = readTilesetBody(entry, Place{&map, "tileset " + inQuotes(name)});
    }
    tileset.firstGid = firstGid;
    return tileset;
}

void checkGidRanges(const std::vector<Tileset>& tilesets, const Source& map) {
    for (size_t i = 0; i < tilesets.size(); ++i) {
        const Tileset& t = tilesets[i];
        const Place at{&map, "tileset " + inQuotes(t.name)};
        // The last gid is inclusive: first gid 1 with 4 gids ends at 4. The sum is made in 64 bits
        // because a large first gid plus the count could overflow an int.
        const int64_t last = int64_t{t.firstGid} + t.gidCount() - 1;
        if (last > kLargestGid)
            at.fail("covers gids up to " + std::to_string(last) + ", beyond the largest gid " +
                    std::to_string(kLargestGid));
        if (i == 0) continue;
        const Tileset& prev = tilesets[i - 1];
        const int64_t prevLast = int64_t{prev.firstGid} + prev.gidCount() - 1;
        // Comparing with the previous tileset is enough: if each one starts after its predecessor
        // ends, the whole list ascends without overlap. After a tileset covering 1-4, a first gid
        // of 5 or more passes and 4 fails; gaps are allowed.
        if (t.firstGid <= prevLast)
            at.fail("firstgid " + std::to_string(t.firstGid) + " overlaps tileset " +
                    inQuotes(prev.name) + ", which covers gids " + std::to_string(prev.firstGid) +
                    "-" + std::to_string(prevLast));
    }
}

}  // namespace engine::tiled::reading
