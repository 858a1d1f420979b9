/*
 * Turns the JSON of a Tiled map into a Map, stopping at the first problem with a message that
 * names the place. loadMap() reads the file and hands its text to loadMapFromString(), which
 * parses it and gives the document to a MapReader. The reader works in an order that later steps
 * depend on: map size and tilesets first, because tile data is checked against both, then the
 * layers, recursively through groups, and last the object references, which may point forward.
 * Helpers take a Place that words their errors; its fail() leaves by exception, and
 * loadMapFromString() turns that into the error string.
 */
#include "engine/tiled/loader.h"

#include <new>
#include <unordered_map>

#include "engine/tiled/base64.h"
#include "engine/tiled/reading.h"
#include "engine/tiled/tileset_reader.h"

namespace engine::tiled {

namespace {

using namespace reading;

// Group layers nest the reader's recursion; no designer needs more than a handful.
constexpr int kMaxGroupDepth = 64;

// Holds the state of one load, which the helpers share: map_ as filled so far, and the object ids
// met in any layer. Each Place keeps a pointer to source_, so the reader must stay where it is
// while they are in use.
class MapReader {
  public:
    MapReader(const std::string& path, const std::filesystem::path& root)
        : source_(sourceFor(path, root)) {}

    Map read(json& doc) {
        const Place at{&source_, ""};
        if (!doc.is_object()) at.fail("a map must be a JSON object, not " + typeName(doc));
        // A document without "type" is accepted; one that names another type, such as a tileset
        // opened by mistake, is refused.
        if (const json* type = member(doc, "type"); type && *type != "map")
            at.fail("this is not a map (its type is " + brief(*type) + ")");
        const std::string orientation = stringField(doc, "orientation", at, "orthogonal");
        if (orientation != "orthogonal")
            at.fail("orientation " + inQuotes(orientation) +
                    " is not supported; levels are orthogonal");
        if (boolField(doc, "infinite", at, false))
            at.fail("infinite maps are not supported; turn off \"Infinite\" in the map properties");

        // The size has to be known before the layers are read, since readTileData() compares each
        // tile layer's width and height with it.
        map_.path = source_.name;
        map_.width = intField(doc, "width", at, std::nullopt, 1);
        map_.height = intField(doc, "height", at, std::nullopt, 1);
        map_.tileWidth = intField(doc, "tilewidth", at, std::nullopt, 1);
        map_.tileHeight = intField(doc, "tileheight", at, std::nullopt, 1);
        map_.properties = readProperties(doc, at);

        if (auto tilesets = doc.find("tilesets"); tilesets != doc.end()) {
            if (!tilesets->is_array())
                at.fail("\"tilesets\" must be a list, not " + typeName(*tilesets));
            // Tilesets are kept in file order and must be complete before any layer is read: cells
            // and tile objects look up their gids in this list. beyondTilesets() also takes the
            // last entry as the one with the highest gid.
            for (size_t i = 0; i < tilesets->size(); ++i)
                map_.tilesets.push_back(readTilesetEntry((*tilesets)[i], i, source_));
            checkGidRanges(map_.tilesets, source_);
        }
        // A map without "layers" is valid and ends up with none.
        if (auto layers = doc.find("layers"); layers != doc.end())
            map_.layers = readLayers(*layers, at, "", 0);

        // References wait until every layer has been read, because a property may name an object
        // that comes later. A door in the first layer can refer to a switch in the third; checked
        // while reading, that id would still be unknown.
        checkReferences(map_.properties, Place{&source_, "map"});
        checkLayerReferences(map_.layers);
        // map_ is a member, so a plain return would copy it. Moving empties the reader, which
        // therefore serves for one document.
        return std::move(map_);
    }

  private:
    // Reads one list of layers, the map's own or a group's, in file order. It and readLayer() call
    // each other, once per level of groups; `parent` is whoever owns the list and is named when
    // the list itself is wrong.
    std::vector<Layer> readLayers(json& list, const Place& parent, const std::string& parentPath,
                                  int depth) {
        if (!list.is_array()) parent.fail("\"layers\" must be a list, not " + typeName(list));
        // Tested before any entry is touched, so it bounds the recursion. The map's list has depth
        // 0 and each group adds 1: lists at depths 0 to 63 are read, one at depth 64 is refused.
        if (depth >= kMaxGroupDepth)
            parent.fail("groups are nested more than " + std::to_string(kMaxGroupDepth) + " deep");
        std::vector<Layer> layers;
        for (size_t i = 0; i < list.size(); ++i) {
            json& entry = list[i];
            if (!entry.is_object())
                parent.fail("layer entry " + std::to_string(i + 1) + " is " + typeName(entry));
            layers.push_back(readLayer(entry, parentPath, depth));
        }
        return layers;
    }

    Layer readLayer(json& entry, const std::string& parentPath, int depth) {
        Layer layer;
        // The name is read first, under a vague place, because the precise place used for the
        // other fields is built from it.
        layer.name = stringField(entry, "name", Place{&source_, "layer"}, "");
        // Names the layer by its groups, so that equal names in different groups can be told
        // apart: "trees" inside the group "back" becomes "back/trees". The path serves messages
        // and is not stored in the layer.
        const std::string path = parentPath.empty() ? layer.name : parentPath + "/" + layer.name;
        const Place at{&source_, "layer " + inQuotes(path)};
        const std::string type = stringField(entry, "type", at);
        layer.id = intField(entry, "id", at, 0, 0);
        layer.visible = boolField(entry, "visible", at, true);
        layer.opacity = floatField(entry, "opacity", at, 1.0f);
        layer.offsetX = floatField(entry, "offsetx", at, 0.0f);
        layer.offsetY = floatField(entry, "offsety", at, 0.0f);
        layer.properties = readProperties(entry, at);
        if (type == "tilelayer") {
            layer.kind = LayerKind::Tile;
            readTileData(entry, layer, at);
        } else if (type == "objectgroup") {
            layer.kind = LayerKind::Object;
            if (auto objects = entry.find("objects"); objects != entry.end()) {
                if (!objects->is_array())
                    at.fail("\"objects\" must be a list, not " + typeName(*objects));
                for (json& object : *objects) layer.objects.push_back(readObject(object, at));
            }
        } else if (type == "group") {
            layer.kind = LayerKind::Group;
            // The children get this group's place and path, and one more level of depth; a group
            // without "layers" simply has no children.
            if (auto children = entry.find("layers"); children != entry.end())
                layer.children = readLayers(*children, at, path, depth + 1);
        } else if (type == "imagelayer") {
            layer.kind = LayerKind::Image;
            layer.imagePath = resolvePath(at, stringField(entry, "image", at, ""));
        } else {
            // An unknown type fails the whole map instead of dropping the layer, so a level never
            // loads with a part silently absent.
            at.fail("unknown layer type " + inQuotes(type));
        }
        return layer;
    }

    // Fills the layer's gids and flips. The layout is checked first, then either encoding is
    // brought into `stored`, one raw 32-bit value per cell, and the last loop splits these values
    // the same way for both.
    void readTileData(const json& entry, Layer& layer, const Place& at) {
        if (member(entry, "chunks")) at.fail("tile data comes in chunks (an infinite map)");
        layer.width = intField(entry, "width", at, std::nullopt, 0);
        layer.height = intField(entry, "height", at, std::nullopt, 0);
        // With equal sizes, a cell has the same index in every tile layer of the map.
        if (layer.width != map_.width || layer.height != map_.height)
            at.fail("is " + std::to_string(layer.width) + "x" + std::to_string(layer.height) +
                    " tiles but the map is " + std::to_string(map_.width) + "x" +
                    std::to_string(map_.height));
        const std::string compression = stringField(entry, "compression", at, "");
        if (!compression.empty())
            at.fail("tile data is compressed with " + inQuotes(compression) +
                    ", which is not supported; save the layer as CSV or uncompressed Base64");
        // Tiled's JSON format takes "csv" as the default, which here means a plain array of
        // numbers and not comma-separated text.
        const std::string encoding = stringField(entry, "encoding", at, "csv");
        const json* data = member(entry, "data");
        if (!data) at.fail("missing \"data\"");

        // Each side is widened before multiplying, so the product is not computed in int, where
        // large sides could overflow.
        const size_t expected =
            static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
        const std::string size = std::to_string(layer.width) + "x" + std::to_string(layer.height);
        std::vector<uint32_t> stored;
        if (encoding == "csv") {
            if (!data->is_array())
                at.fail("\"data\" must be a list of gids, not " + typeName(*data));
            if (data->size() != expected)
                at.fail("data has " + std::to_string(data->size()) + " entries, expected " +
                        std::to_string(expected) + " (" + size + ")");
            // Reserved after the length check, so the memory follows the entries actually present
            // and not the size a file claims.
            stored.reserve(expected);
            for (size_t i = 0; i < data->size(); ++i) {
                const auto gid = asStoredGid((*data)[i]);
                if (!gid)
                    at.fail("data entry " + std::to_string(i + 1) + " is " + brief((*data)[i]) +
                            ", not a gid");
                stored.push_back(*gid);
            }
        } else if (encoding == "base64") {
            if (!data->is_string())
                at.fail("\"data\" must be a base64 string, not " + typeName(*data));
            size_t bad = 0;
            const auto bytes = decodeBase64(data->get_ref<const std::string&>(), bad);
            // `bad` counts from 0 and the message from 1, as the entry numbers in the other
            // messages do.
            if (!bytes)
                at.fail("data is not valid base64 (at character " + std::to_string(bad + 1) + ")");
            // Guarantees whole groups of four, which lets the loop below read up to i + 3 without
            // a check of its own. A 20x15 layer has 300 cells and needs 1200 bytes.
            if (bytes->size() != expected * 4)
                at.fail("data decodes to " + std::to_string(bytes->size()) + " bytes, expected " +
                        std::to_string(expected * 4) + " (4 per tile, " + size + ")");
            stored.reserve(expected);
            for (size_t i = 0; i < bytes->size(); i += 4) {  // little-endian, as Tiled writes
                // Each byte is widened to uint32_t before its shift; as a promoted int, a last
                // byte of 128 or more would be shifted into the sign bit. The bytes 5, 0, 0, 128
                // give 0x80000005: gid 5 with Tiled's horizontal flip flag in the top bit.
                stored.push_back(uint32_t{(*bytes)[i]} | uint32_t{(*bytes)[i + 1]} << 8 |
                                 uint32_t{(*bytes)[i + 2]} << 16 | uint32_t{(*bytes)[i + 3]} << 24);
            }
        } else {
            at.fail("unknown encoding " + inQuotes(encoding));
        }

        // gids and flips run in parallel, row by row: cell (x, y) is at y * width + x in both.
        layer.gids.resize(stored.size());
        layer.flips.resize(stored.size());
        for (size_t i = 0; i < stored.size(); ++i) {
            const TileRef ref = splitGid(stored[i]);
            // Gid 0 is an empty cell and needs no tileset. Any other must belong to one, so code
            // using a loaded layer can count on finding the tileset of each non-zero gid.
            if (ref.gid != 0 && !tilesetForGid(map_, ref.gid)) {
                const size_t width = static_cast<size_t>(layer.width);
                // Turns the index back into a cell: in a layer 10 wide, index 23 is cell (3, 2).
                at.fail("cell (" + std::to_string(i % width) + ", " + std::to_string(i / width) +
                        ") has gid " + std::to_string(ref.gid) + ", " + beyondTilesets());
            }
            layer.gids[i] = ref.gid;
            layer.flips[i] = ref.flips;
        }
    }

    // Reads one object. The id comes first, then the name, so each message can identify the object
    // as well as is possible by then; `layerAt` serves until both are known.
    Object readObject(json& entry, const Place& layerAt) {
        if (!entry.is_object()) layerAt.fail("an object entry is " + typeName(entry));
        Object object;
        // Ids start at 1, which leaves 0 free to mean "no object" in checkReferences().
        object.id = intField(entry, "id", layerAt.inside("object"), std::nullopt, 1);
        object.name =
            stringField(entry, "name", layerAt.inside("object " + std::to_string(object.id)), "");
        const Place at{&source_,
                       "object " + std::to_string(object.id) + " " + inQuotes(object.name)};
        // Ids must be unique across the whole map, not just the layer, because a reference carries
        // nothing but the id. emplace() leaves an existing entry alone, so it->second is the name
        // of the object that had the id first.
        if (auto [it, fresh] = objectNames_.emplace(object.id, object.name); !fresh)
            at.fail("id " + std::to_string(object.id) + " is also used by object " +
                    inQuotes(it->second));
        // An instance of a template stores just what differs from the template, so reading it as
        // it stands would give an incomplete object.
        if (const json* templ = member(entry, "template"))
            at.fail("comes from the template " + brief(*templ) +
                    "; templates are not supported, detach it in Tiled");

        // Tiled 1.8 writes the object's class as "type"; later versions as "class".
        object.type = stringField(entry, "type", at, "");
        // "class" is consulted when "type" is absent or empty; if both are filled, "type" wins.
        if (object.type.empty()) object.type = stringField(entry, "class", at, "");
        object.x = floatField(entry, "x", at, 0.0f);
        object.y = floatField(entry, "y", at, 0.0f);
        object.width = floatField(entry, "width", at, 0.0f);
        object.height = floatField(entry, "height", at, 0.0f);
        object.rotation = floatField(entry, "rotation", at, 0.0f);
        object.visible = boolField(entry, "visible", at, true);
        object.properties = readProperties(entry, at);

        // The first match decides the shape, and a gid comes before the rest. "point" and
        // "ellipse" are flags and must be true, while "polygon", "polyline" and "text" count by
        // being present. An object that matches none keeps the shape a new Object starts with.
        if (const json* gid = member(entry, "gid")) {
            const auto stored = asStoredGid(*gid);
            if (!stored) at.fail("\"gid\" is " + brief(*gid) + ", not a gid");
            const TileRef ref = splitGid(*stored);
            // There is no exemption for gid 0 as in tile layers: an object with a gid has to find
            // its tileset, whose tile size may be needed below.
            const Tileset* tileset = tilesetForGid(map_, ref.gid);
            if (!tileset) at.fail("has gid " + std::to_string(ref.gid) + ", " + beyondTilesets());
            object.shape = ObjectShape::Tile;
            object.gid = ref.gid;
            object.flips = ref.flips;
            // Tiled always writes the size; files written by hand may leave it to the tile.
            if (object.width == 0 && object.height == 0) {
                // Applies when both sides are 0; a width of 32 with a height of 0 is kept as
                // written.
                object.width = static_cast<float>(tileset->tileWidth);
                object.height = static_cast<float>(tileset->tileHeight);
            }
        } else if (boolField(entry, "point", at, false)) {
            object.shape = ObjectShape::Point;
        } else if (boolField(entry, "ellipse", at, false)) {
            object.shape = ObjectShape::Ellipse;
        } else if (member(entry, "polygon")) {
            object.shape = ObjectShape::Polygon;
            object.points = readPoints(entry, "polygon", 3, at);
        } else if (member(entry, "polyline")) {
            object.shape = ObjectShape::Polyline;
            object.points = readPoints(entry, "polyline", 2, at);
        } else if (member(entry, "text")) {
            object.shape = ObjectShape::Text;
        }
        return object;
    }

    // Reads the corners of a polygon (at least 3) or a polyline (at least 2). The points are
    // stored as the file has them, relative to the object's position: neither x and y nor the
    // rotation is applied.
    std::vector<Vec2> readPoints(const json& entry, const char* key, size_t least,
                                 const Place& at) {
        const json& list = *member(entry, key);  // the caller has seen it
        if (!list.is_array())
            at.fail(inQuotes(key) + " must be a list of points, not " + typeName(list));
        if (list.size() < least)
            at.fail(std::string("a ") + key + " needs at least " + std::to_string(least) +
                    " points, it has " + std::to_string(list.size()));
        std::vector<Vec2> points;
        points.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            // Gives each point a place of its own, so a bad coordinate is reported with the object
            // and the point's number, counted from 1.
            const Place pointAt = at.inside(std::string(key) + " point " + std::to_string(i + 1));
            if (!list[i].is_object()) pointAt.fail("must be an object, not " + typeName(list[i]));
            points.push_back(
                {floatField(list[i], "x", pointAt), floatField(list[i], "y", pointAt)});
        }
        return points;
    }

    // Ends the message for a gid without a tileset. A last tileset with firstGid 101 and 50 gids
    // makes the last gid 101 + 50 - 1 = 150. The empty list is handled first because back() needs
    // an element.
    std::string beyondTilesets() const {
        if (map_.tilesets.empty()) return "but the map has no tilesets";
        const Tileset& last = map_.tilesets.back();
        return "which is beyond every tileset (the last gid is " +
               std::to_string(last.firstGid + last.gidCount() - 1) + ")";
    }

    // Checks that each object property names an object of this map; it needs objectNames_
    // complete, so it must not run before the layers are read.
    void checkReferences(const Properties& properties, const Place& at) const {
        for (const Property& p : properties.list) {
            if (p.type != PropertyType::Object) continue;
            const int id = p.value.get<int>();
            // 0 is a reference the designer left unset, and is valid.
            if (id != 0 && !objectNames_.count(id))
                at.fail("property " + inQuotes(p.name) + " refers to object " + std::to_string(id) +
                        ", which does not exist");
        }
    }

    // Walks the finished layers and their objects, descending into groups. The path is built as in
    // readLayer(), so both stages name a layer alike.
    void checkLayerReferences(const std::vector<Layer>& layers,
                              const std::string& parentPath = "") const {
        for (const Layer& layer : layers) {
            const std::string path =
                parentPath.empty() ? layer.name : parentPath + "/" + layer.name;
            checkReferences(layer.properties, Place{&source_, "layer " + inQuotes(path)});
            for (const Object& object : layer.objects)
                checkReferences(object.properties,
                                Place{&source_, "object " + std::to_string(object.id) + " " +
                                                    inQuotes(object.name)});
            checkLayerReferences(layer.children, path);
        }
    }

    Source source_;
    // Filled step by step and consulted meanwhile: readTileData(), readObject() and
    // beyondTilesets() look into the part already read.
    Map map_;
    std::unordered_map<int, std::string> objectNames_;  // every object id seen, for references
};

}  // namespace

// Returns the map, or nothing with the reason in `error`; on success `error` is left untouched.
// `path` is not opened as the map here: it names the source in messages and goes to the reader
// together with `root`.
std::optional<Map> loadMapFromString(std::string_view text, const std::string& path,
                                     std::string& error, const std::filesystem::path& root) {
    // Everything below reports through exceptions; none may leave this function.
    try {
        json doc = parseJson(text, path);
        MapReader reader(path, root);
        return reader.read(doc);
    } catch (const LoadError& e) {
        // Taken as it is, whereas the two handlers below put the path in front themselves.
        error = e.what();
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler has to stand before the general
        // one to be reached.
        error = path + ": out of memory while reading the map";
    } catch (const std::exception& e) {
        error = path + ": unreadable map (" + e.what() + ")";
    }
    return std::nullopt;
}

// Adds just the reading of the file to loadMapFromString(). A file that cannot be read is reported
// here, with `reason` saying why; later problems are worded there.
std::optional<Map> loadMap(const std::string& path, std::string& error,
                           const std::filesystem::path& root) {
    std::string reason;
    const auto text = readTextFile(path, reason);
    if (!text) {
        error = path + ": cannot read the map (" + reason + ")";
        return std::nullopt;
    }
    return loadMapFromString(*text, path, error, root);
}

}  // namespace engine::tiled
