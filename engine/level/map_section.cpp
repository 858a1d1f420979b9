/*
 * Turns a parsed Tiled map into the JSON objects that the scene loader builds, and registers this
 * as the "map" section of scene files. The section asks the asset cache for the converted map, and
 * the loader behind it reads the file and runs a Converter over its layers, going down into
 * groups. Each step returns false on the first problem, and the message waits in the converter
 * until mapToSceneObjects hands it out. The section then builds the resulting objects one by one
 * under the map's name.
 */
#include "engine/level/map_section.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_loader.h"
#include "engine/render/texture.h"
#include "engine/tiled/loader.h"
#include "engine/tiled/map.h"

namespace engine {

namespace {
namespace fs = std::filesystem;
using tiled::Layer;
using tiled::LayerKind;
using tiled::Map;
using tiled::Object;
using tiled::ObjectShape;
using tiled::Property;
using tiled::PropertyType;

constexpr const char* kPrefabFolder = "prefabs/";

// Made for one conversion. It holds references to the runtime and the map, so both must outlive
// it. A method that returns false has normally recorded its message through fail, and its JSON
// output may be half filled by then.
struct Converter {
    Runtime& rt;
    const Map& map;
    std::string file;  // content path, for messages
    std::string error;

    // Returns false so that callers can write "return fail(...)". Only the first message is kept,
    // which is the one closest to the cause. It reads like: levels/level1.tmj: layer "Ground":
    // property "collider" must be a bool.
    bool fail(const std::string& where, const std::string& what) {
        if (error.empty()) error = file + ": " + where + ": " + what;
        return false;
    }

    // A path the map resolved (relative to the working folder or absolute) as a content path.
    std::string contentPathOf(const std::string& resolved) const {
        // lexically_relative compares the paths as text, so both are made absolute and free of
        // links and ".." first. weakly_canonical also accepts a path whose last parts do not
        // exist, so a missing file gets through to the place that loads it.
        fs::path root = fs::weakly_canonical(rt.assets().root());
        fs::path p = fs::weakly_canonical(fs::path(resolved));
        fs::path rel = p.lexically_relative(root);
        // An empty result means that no relative path exists, for instance between two drives, and
        // the path is then returned as it came. generic_string gives forward slashes on Windows
        // too.
        return rel.empty() ? resolved : rel.generic_string();
    }

    Json propertyValue(const Property& p) const {
        if (p.type == PropertyType::Object) {
            // Tiled writes 0 for "no object", which becomes null. Id 12 becomes "@tiled:12",
            // matching the id "tiled:12" that mapObject gives the instance, so the two spellings
            // must change together.
            int id = p.value.is_number_integer() ? p.value.get<int>() : 0;
            return id == 0 ? Json(nullptr) : Json("@tiled:" + std::to_string(id));
        }
        if (p.type == PropertyType::File && p.value.is_string())
            return p.value.get<std::string>().empty()
                       ? Json(nullptr)
                       : Json(contentPathOf(p.value.get<std::string>()));
        if (p.type == PropertyType::Color && p.value.is_string()) {
            auto c = tiled::parseColor(p.value.get<std::string>());
            // Text that does not parse as a color falls through and is passed on as it stands.
            if (c) return Json::array({c->r, c->g, c->b, c->a});
        }
        return p.value;
    }

    // The layer's tiles and flips as the tilemap lists them, and the one tileset they come
    // from (null for an empty layer).
    bool layerTiles(const Layer& layer, Json& tilemap, const tiled::Tileset*& set,
                    const std::string& where) {
        set = nullptr;
        Json tiles = Json::array(), flips = Json::array();
        // The JSON type has no reserve of its own, so the array inside it is reached directly. A
        // layer can have many thousands of cells.
        tiles.get_ref<Json::array_t&>().reserve(layer.gids.size());
        // Flips are listed only for a layer that has any.
        const bool anyFlip =
            std::any_of(layer.flips.begin(), layer.flips.end(), [](auto f) { return f != 0; });
        if (anyFlip) flips.get_ref<Json::array_t&>().reserve(layer.gids.size());
        for (std::size_t i = 0; i < layer.gids.size(); ++i) {
            uint32_t gid = layer.gids[i];
            tiles.push_back(gid);
            // The flips may be fewer than the gids. Missing ones count as 0, which keeps both
            // lists the same length, cell for cell.
            if (anyFlip) flips.push_back(i < layer.flips.size() ? int(layer.flips[i]) : 0);
            // A gid of 0 is an empty cell: it keeps its place in the list but has no say in the
            // choice of tileset.
            if (gid == 0) continue;
            const tiled::Tileset* ts = tiled::tilesetForGid(map, gid);
            if (!set) set = ts;
            // The first tile found decides the tileset, and later ones must come from the same
            // one. With tilesets starting at gid 1 and 101, the cells 5, 0, 120 fail at 120. A gid
            // that belongs to no tileset is shown as "?" in the message.
            if (ts != set)
                return fail(where, "uses tiles of two tilesets (\"" + set->name + "\" and \"" +
                                       (ts ? ts->name : std::string("?")) +
                                       "\"); use one per layer");
        }
        tilemap["tiles"] = std::move(tiles);
        if (anyFlip) tilemap["flips"] = std::move(flips);
        return true;
    }

    bool tilesetFields(const tiled::Tileset& set, Json& tilemap, const std::string& where) {
        if (set.imagePath.empty())
            return fail(where, "tileset \"" + set.name +
                                   "\" is an image collection; tile layers need one image");
        const std::string image = contentPathOf(set.imagePath);
        // A broken image is named with its tileset, which is what the designer edits.
        std::string imageError;
        // The texture is fetched only to learn now whether it can be loaded; the tilemap gets the
        // path, not the texture.
        if (!rt.assets().get<Texture>(image, imageError))
            return fail(where,
                        "tileset \"" + set.name + "\"" +
                            (set.sourcePath.empty() ? std::string()
                                                    : " (" + contentPathOf(set.sourcePath) + ")") +
                            ": image " + imageError);
        tilemap["tileset"] = image;
        tilemap["tileWidth"] = set.tileWidth;
        tilemap["tileHeight"] = set.tileHeight;
        tilemap["columns"] = set.columns;
        tilemap["margin"] = set.margin;
        tilemap["spacing"] = set.spacing;
        // The tiles are listed by gids that count across the whole map, so the start of this
        // tileset goes with them: gid 105 less a first gid of 101 is tile 4 of the set.
        tilemap["firstGid"] = set.firstGid;
        return true;
    }

    // The layer properties a designer sets in Tiled: on the object, on its tilemap, or whether
    // it gets a collider.
    bool layerProperties(const Layer& layer, Json& out, Json& tilemap, bool& collider,
                         const std::string& where) {
        collider = false;
        for (const auto& p : layer.properties.list) {
            if (p.name == "collider") {
                if (p.type != PropertyType::Bool)
                    return fail(where, "property \"collider\" must be a bool");
                collider = p.value.get<bool>();
            } else if (p.name == "sortingOrder") {
                if (p.type != PropertyType::Int)
                    return fail(where, "property \"sortingOrder\" must be an int");
                tilemap["sortingOrder"] = p.value;
            } else if (p.name == "physicsLayer") {
                // The type is tested first, because get<int> throws on a value that is not a
                // number.
                if (p.type != PropertyType::Int || p.value.get<int>() < 0 ||
                    p.value.get<int>() > 31)
                    return fail(where, "property \"physicsLayer\" must be an int from 0 to 31");
                out["layer"] = p.value;
            } else if (p.name == "tag") {
                out["tag"] = p.value;
            } else {
                // Unknown names are refused, so a misspelt property is reported instead of
                // silently doing nothing. A new layer property needs a branch above and a place in
                // this message.
                return fail(where, "unknown layer property \"" + p.name +
                                       "\" (known: collider, sortingOrder, physicsLayer, tag)");
            }
        }
        return true;
    }

    bool tileLayer(const Layer& layer, Json& out, const std::string& where) {
        out["name"] = layer.name;
        out["active"] = layer.visible;
        Json tilemap = {{"type", "Tilemap"},
                        {"width", layer.width},
                        {"height", layer.height},
                        {"color", Json::array({1, 1, 1, layer.opacity})}};
        const tiled::Tileset* set = nullptr;
        if (!layerTiles(layer, tilemap, set, where)) return false;
        // A layer without tiles has no tileset and skips these fields, but it still becomes an
        // object with a tilemap.
        if (set && !tilesetFields(*set, tilemap, where)) return false;
        bool collider = false;
        if (!layerProperties(layer, out, tilemap, collider, where)) return false;
        // The tilemap is copied into the list here, so its fields must all be set before this
        // line; later changes to the local would be lost.
        out["components"] = Json::array({tilemap});
        if (collider) out["components"].push_back({{"type", "TilemapCollider2D"}});
        return true;
    }

    // The component types of a prefab, in order, to route plain property names.
    bool prefabComponents(const std::string& prefab, std::vector<std::string>& types,
                          const std::string& where) {
        std::shared_ptr<const Json> def;
        std::string err;
        if (!SceneLoader::loadPrefabDefinition(rt, prefab, def, err))
            return fail(where, "type names prefab \"" + prefab + "\": " + err);
        // When the definition is a list, the components are taken from its first entry.
        const Json& d = def->is_array() ? (*def)[0] : *def;
        if (d.contains("components") && d["components"].is_array())
            for (const Json& c : d["components"])
                if (c.is_object() && c.contains("type") && c["type"].is_string())
                    types.push_back(c["type"].get<std::string>());
        return true;
    }

    // Finds the entry for a component type or adds one, so the drawn shape and several properties
    // can all write to the same entry. The reference points into the components array and a later
    // addition may move it, so use it at once and do not keep it.
    static Json& componentOverride(Json& obj, const std::string& type) {
        for (Json& c : obj["components"])
            if (c["type"] == type) return c;
        obj["components"].push_back({{"type", type}});
        return obj["components"].back();
    }

    // A tile object inherits its tile's type and custom properties, as Tiled shows them
    // (Tiled saves only what the object itself sets).
    const tiled::TileInfo* tileOf(const Object& o) const {
        if (o.shape != ObjectShape::Tile) return nullptr;
        const tiled::Tileset* ts = tiled::tilesetForGid(map, o.gid);
        // The tileset looks its tiles up by their index in the set, hence the subtraction. The
        // result is null when the gid belongs to no tileset.
        return ts ? ts->tile(static_cast<int>(o.gid) - ts->firstGid) : nullptr;
    }

    // Starts from the tile's properties, then lets the object's own replace those of the same name
    // in place or join at the end. A tile with hp 1 and speed 2 under an object with hp 5 gives hp
    // 5 and speed 2. Without a tile only the object's own remain.
    static std::vector<Property> inheritedProperties(const Object& o, const tiled::TileInfo* tile) {
        std::vector<Property> properties = tile ? tile->properties.list : std::vector<Property>{};
        for (const Property& p : o.properties.list) {
            auto same = std::find_if(properties.begin(), properties.end(),
                                     [&](const Property& q) { return q.name == p.name; });
            if (same != properties.end())
                *same = p;
            else
                properties.push_back(p);
        }
        return properties;
    }

    static bool hasType(const std::vector<std::string>& types, const std::string& type) {
        return std::find(types.begin(), types.end(), type) != types.end();
    }

    // The object's place and turn, and the size or outline of its collider where the prefab
    // has one of that shape.
    void placeObject(const Object& o, Vec2 layerOffset, const std::vector<std::string>& types,
                     Json& out) const {
        tiled::WorldRect box = tiled::objectWorldRect(map, o, layerOffset);
        Vec2 at = box.centre;
        if (o.shape == ObjectShape::Polygon || o.shape == ObjectShape::Polyline ||
            o.shape == ObjectShape::Point)
            at = tiled::toWorld(map, {o.x + layerOffset.x, o.y + layerOffset.y});
        out["transform"] = {{"position", Json::array({at.x, at.y})}};
        if (box.rotation != 0) out["transform"]["rotation"] = box.rotation;
        // A rectangle with no width or height writes no size, so the prefab's collider keeps its
        // own.
        if (o.shape == ObjectShape::Rectangle && o.width > 0 && o.height > 0 &&
            hasType(types, "BoxCollider2D"))
            componentOverride(out, "BoxCollider2D")["size"] = Json::array({box.size.x, box.size.y});
        if (o.shape == ObjectShape::Polygon && hasType(types, "PolygonCollider2D")) {
            // The outline comes in world coordinates and is stored relative to the object's
            // position: a corner at (5, 3) of an object at (4, 1) becomes (1, 2).
            Json pts = Json::array();
            for (Vec2 p : tiled::objectWorldPoints(map, o, layerOffset))
                pts.push_back(Json::array({p.x - at.x, p.y - at.y}));
            componentOverride(out, "PolygonCollider2D")["points"] = pts;
        }
    }

    // The component a property sets: named as "Type.field", or else the first of the prefab's
    // components that has the field.
    bool propertyTarget(const Property& p, const std::string& prefab,
                        const std::vector<std::string>& types, std::string& type,
                        std::string& field, const std::string& where) {
        field = p.name;
        // The split is at the first dot, so "BoxCollider2D.size" gives the type BoxCollider2D and
        // the field size. Only the component is checked here; applyProperty checks the field.
        if (auto dot = p.name.find('.'); dot != std::string::npos) {
            type = p.name.substr(0, dot);
            field = p.name.substr(dot + 1);
            if (!hasType(types, type))
                return fail(where, "prefab \"" + prefab + "\" has no component " + type);
            return true;
        }
        // The types are in the order of the prefab's file, so reordering its components can change
        // which one a plain name reaches. Types that the registry does not know are passed over.
        for (const std::string& t : types) {
            const TypeInfo* info = Registry::instance().find(t);
            if (info && info->field(field)) {
                type = t;
                return true;
            }
        }
        return fail(where,
                    "no component of prefab \"" + prefab + "\" has a field \"" + field + "\"");
    }

    // One custom property: the object's name or active flag, or a component field.
    bool applyProperty(const Property& p, const std::string& prefab,
                       const std::vector<std::string>& types, Json& out, const std::string& where) {
        // These two names are taken before any component is searched. A component field called
        // "name" or "active" can therefore be reached only in the dotted form.
        if (p.name == "name") {
            out["name"] = p.value;
            return true;
        }
        if (p.name == "active") {
            if (p.type != PropertyType::Bool) return fail(where, "must be a bool");
            out["active"] = p.value;
            return true;
        }
        std::string type, field;
        if (!propertyTarget(p, prefab, types, type, field, where)) return false;
        const TypeInfo* info = Registry::instance().find(type);
        const FieldInfo* f = info ? info->field(field) : nullptr;
        // A plain name was already matched to a registered field, but a dotted one may still name
        // an unregistered type or a field it lacks.
        if (!f) return fail(where, type + " has no field \"" + field + "\"");
        Json value = propertyValue(p);
        // Lists and tables are typed into Tiled as JSON text.
        if (p.type == PropertyType::String && f->typeName != std::string("string") &&
            value.is_string()) {
            // Only text meant for a field that is not a string is parsed, so "[16, 8]" becomes a
            // list of two numbers while a string field keeps those characters as they are.
            std::string err;
            Json parsed;
            if (!SceneLoader::parseJson(value.get<std::string>(), file, parsed, err))
                return fail(where, "\"" + value.get<std::string>() + "\" is not a value of type " +
                                       f->typeName +
                                       " (lists and tables are written as JSON, e.g. [16, 8])");
            value = parsed;
        }
        componentOverride(out, type)[field] = value;
        return true;
    }

    // An object of an object layer as an instance of the prefab its type names.
    bool mapObject(const Object& o, Vec2 layerOffset, Json& out, const std::string& layerWhere) {
        // Reads like: layer "Enemies": object 12 "Bat". The name is left out when the object has
        // none, so the id is what always identifies it.
        const std::string where = layerWhere + ": object " + std::to_string(o.id) +
                                  (o.name.empty() ? "" : " \"" + o.name + "\"");
        const tiled::TileInfo* tile = tileOf(o);
        // The object's own type wins over its tile's.
        const std::string kind = !o.type.empty() ? o.type : tile ? tile->type : std::string();
        const std::vector<Property> properties = inheritedProperties(o, tile);
        if (kind.empty()) return fail(where, "has no type (class): it must name a prefab");
        const std::string prefab = kPrefabFolder + kind + ".json";
        std::vector<std::string> types;
        if (!prefabComponents(prefab, types, where)) return false;
        out = {{"prefab", prefab},
               {"id", "tiled:" + std::to_string(o.id)},
               {"components", Json::array()}};
        // The name and the active flag are written only when the map has something to say, and a
        // "name" or "active" property applied below replaces what is set here.
        if (!o.name.empty()) out["name"] = o.name;
        if (!o.visible) out["active"] = false;
        // Must come before the properties, so that an explicit "BoxCollider2D.size" replaces the
        // size taken from the drawn rectangle.
        placeObject(o, layerOffset, types, out);
        for (const Property& p : properties)
            if (!applyProperty(p, prefab, types, out, where + ": property \"" + p.name + "\""))
                return false;
        // The list was there for the overrides to go into; without any, the key is removed again.
        if (out["components"].empty()) out.erase("components");
        return true;
    }

    // Appends one object per layer in the order of the list, calling itself for groups. The prefix
    // grows with the depth, so a message names a nested layer by its path, such as "World/Trees".
    bool layerList(const std::vector<Layer>& layers, Vec2 offset, Json& out,
                   const std::string& prefix) {
        for (const Layer& layer : layers) {
            const std::string where = "layer \"" + prefix + layer.name + "\"";
            // Offsets add up on the way down: a layer at (8, 4) in a group at (16, 0) places its
            // objects with (24, 4).
            Vec2 off{offset.x + layer.offsetX, offset.y + layer.offsetY};
            Json obj;
            switch (layer.kind) {
                case LayerKind::Group:
                    obj = {{"name", layer.name},
                           {"active", layer.visible},
                           {"children", Json::array()}};
                    if (!layerList(layer.children, off, obj["children"], prefix + layer.name + "/"))
                        return false;
                    break;
                case LayerKind::Tile:
                    if (!tileLayer(layer, obj, where)) return false;
                    break;
                case LayerKind::Object:
                    obj = {{"name", layer.name},
                           {"active", layer.visible},
                           {"children", Json::array()}};
                    for (const Object& o : layer.objects) {
                        Json child;
                        if (!mapObject(o, off, child, where)) return false;
                        obj["children"].push_back(child);
                    }
                    break;
                case LayerKind::Image:
                    // This continues the for loop, not the switch, so the push_back below is
                    // skipped and no empty object is added.
                    continue;  // backgrounds are prefabs of their own
            }
            out.push_back(obj);
        }
        return true;
    }
};
}  // namespace

bool mapToSceneObjects(Runtime& runtime, const tiled::Map& map, const std::string& contentPath,
                       Json& objects, std::string& error) {
    Converter c{runtime, map, contentPath, {}};
    // A map without layers thus gives an empty list, not null. After a failure the list holds the
    // layers finished before it, so callers should drop it.
    objects = Json::array();
    if (!c.layerList(map.layers, {0, 0}, objects, "")) {
        error = c.error;
        return false;
    }
    return true;
}

namespace {
// A map made into scene objects, kept in the game's asset cache: a level that loads again
// (a restart after a death, a later visit) is built from it without reading and converting
// its map once more.
struct ConvertedMap {
    Json objects;
};
}  // namespace

// Has to stand before the get<ConvertedMap> call in registerMapSection, which would otherwise use
// the general template.
template <>
struct AssetLoader<ConvertedMap> {
    static std::shared_ptr<ConvertedMap> load(Runtime& rt, const fs::path& file,
                                              const std::string& name, std::string& error) {
        auto map = tiled::loadMap(file.string(), error, rt.assets().root());
        if (!map) {
            // Name the map as the scene does: by its content path.
            const std::string full = file.string();
            // The message may not contain the full path, and is then left as it is.
            if (auto at = error.find(full); at != std::string::npos)
                error.replace(at, full.size(), name);
            return nullptr;
        }
        auto out = std::make_shared<ConvertedMap>();
        if (!mapToSceneObjects(rt, *map, name, out->objects, error)) return nullptr;
        return out;
    }
};

void registerMapSection() {
    SceneLoader::registerSection("map", [](const Json& value, LoadContext& ctx) {
        if (!value.is_string())
            return ctx.fail("\"map\" must name a map file (e.g. \"levels/level1.tmj\")");
        const std::string path = value.get<std::string>();
        std::string error;
        const auto converted = ctx.runtime.assets().get<ConvertedMap>(path, error);
        if (!converted) return ctx.fail(error);
        // Only a reference into the cached map, which converted keeps in reach until the loop is
        // done. It is const because later loads build from the same JSON.
        const Json& objects = converted->objects;
        // While the map's objects are built, messages must name the map, not the scene file. The
        // old name has to be put back on both ways out, since the same context goes on to serve
        // the scene.
        const std::string savedFile = ctx.file;
        ctx.file = path;
        for (const Json& o : objects) {
            // Clears the location left by the object before, so it cannot show up in this one's
            // messages.
            ctx.where.clear();
            if (!SceneLoader::buildObject(o, ctx, nullptr)) {
                ctx.file = savedFile;
                return false;
            }
        }
        ctx.file = savedFile;
        return true;
    });
}

}  // namespace engine

namespace {
// Every runtime reads maps: the section is there from start-up on.
const bool mapSectionRegistered = (engine::registerMapSection(), true);
}  // namespace
