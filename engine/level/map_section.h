// Levels drawn in the Tiled editor become scene objects. A scene file names its map with
// "map": "levels/level1.tmj"; the map's layers and objects are built after the file's own
// objects, in the map's drawing order:
//   - a group layer becomes an object of the same name holding its layers as children;
//   - a tile layer becomes an object with a Tilemap (and a TilemapCollider2D when the layer's
//     bool property "collider" is true); property "sortingOrder" (int) orders its drawing,
//     property "physicsLayer" (int) sets the object's layer; the layer's opacity is the
//     tilemap's starting alpha;
//   - an object layer becomes an object holding one prefab instance per map object: the
//     object's type (class) names the prefab "prefabs/TYPE.json" (a tile object inherits its
//     tile's type and custom properties, its own overriding them); it is placed at the
//     object's centre (a point: the point; a polygon: its origin); a rectangle's size becomes
//     the size of the prefab's BoxCollider2D and a polygon's points the path of its
//     PolygonCollider2D; every custom property sets a field: "Component.field" names the
//     component, a plain "field" goes to the first component of the prefab that has it;
//     object-typed properties are references to other map objects; "name" and "active"
//     properties set the object's name and active flag.
// Errors name the map file, the layer or object and the property.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class Runtime;
namespace tiled {
struct Map;
}

/// Registers the "map" scene section (called once at start-up; idempotent).
void registerMapSection();

/// Turns a parsed map into scene object definitions (the "objects" list of a scene file).
/// contentPath names the map for messages and resolves its image paths into content paths.
bool mapToSceneObjects(Runtime& runtime, const tiled::Map& map, const std::string& contentPath,
                       nlohmann::json& objects, std::string& error);

}  // namespace engine
