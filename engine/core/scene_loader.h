// Builds objects from JSON scene and prefab data.
//
// A scene file:   { "format": 1, "name": "Level1", "objects": [ OBJECT... ], "map": "..." }
// A prefab file:  { "format": 1, "object": OBJECT }  or  { "format": 1, "objects": [ OBJECT... ] }
// An OBJECT:      { "name": "Exit", "tag": "Untagged", "layer": 0, "active": true, "id": "exit1",
//                   "transform": { "position": [x, y, z], "rotation": [rx, ry, rz], "scale": [sx,
//                   sy, sz] }, "components": [ { "type": "BoxCollider2D", "enabled": true, FIELD:
//                   VALUE... } ], "children": [ OBJECT... ] }
// A prefab instance: { "prefab": "prefabs/key.json", ...any OBJECT keys as overrides }; its
//   "components" entries merge into the prefab's components of the same type (in order), its
//   "children" entries merge into the prefab's children of the same name; others are added.
//   An instance of a prefab of several roots takes only "objects": [ OBJECT... ], each merged
//   the same way into the root of the same name.
// References (object or component fields): "/Root/Child" from the scene roots, "./Child" or
//   "../Sibling" from the owner, "@id" an object's "id" within the same load, null for none.
// Other top-level sections (such as "map") are handed to registered section handlers.
// Every error names the file, the object path, the component and the field.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

using Json = nlohmann::json;
class GameObject;
class Runtime;
class Scene;

/// The state of one load: the file, the pending references, the ids, the first error.
class LoadContext {
  public:
    LoadContext(Runtime& runtime, std::string file) : runtime(runtime), file(std::move(file)) {}
    Runtime& runtime;
    std::string file;                // content path, for messages
    std::string error;               // the first error; loading stops at it
    Scene* scene = nullptr;          // the scene the objects go to
    GameObject* parent = nullptr;    // the parent of new roots of this load (instantiate)
    std::vector<GameObject*> roots;  // the roots this load made, in order
    std::map<std::string, GameObject*> ids;
    struct PendingRef {
        Json value;
        GameObject* owner;
        std::string where;  // object/component/field, for messages
        std::function<bool(GameObject*, std::string&)> set;
    };
    std::vector<PendingRef> refs;
    std::string where;  // the place being read right now
    int prefabDepth = 0;

    /// Records the first error with the current place; always returns false.
    bool fail(const std::string& what);
};

class SceneLoader {
  public:
    using SectionHandler = std::function<bool(const Json& value, LoadContext& ctx)>;

    /// Registers a handler for a top-level scene key (the map loader registers "map").
    static void registerSection(const std::string& key, SectionHandler handler);

    /// Builds a parsed scene document into the context's scene; objects get no hooks yet.
    static bool buildScene(const Json& doc, LoadContext& ctx);
    /// Builds one OBJECT (or prefab instance) under the context's parent or as a root.
    static GameObject* buildObject(const Json& def, LoadContext& ctx, GameObject* parent);
    /// Resolves the references recorded during the load.
    static bool resolveReferences(LoadContext& ctx);
    /// Reads and parses a JSON file of the content root; the error names file, line and column.
    static bool readJsonFile(Runtime& rt, const std::string& contentPath, Json& out,
                             std::string& error);
    /// Parses JSON text; the error names the file, line and column.
    static bool parseJson(const std::string& text, const std::string& file, Json& out,
                          std::string& error);
    /// Marks a built subtree as live, so activation and new components run hooks.
    static void markBuilt(GameObject& root);
    /// Loads a prefab file into a Prefab definition (cached per runtime).
    static bool loadPrefabDefinition(Runtime& rt, const std::string& contentPath,
                                     std::shared_ptr<const Json>& out, std::string& error);

  private:
    static bool applyObjectKeys(GameObject& obj, const Json& def, LoadContext& ctx);
    // The steps of applyObjectKeys: one key of the object, its transform, one component.
    static bool applyObjectKey(GameObject& obj, const std::string& key, const Json& value,
                               LoadContext& ctx);
    static bool readTransform(GameObject& obj, const Json& transform, LoadContext& ctx);
    static bool addComponent(GameObject& obj, const Json& definition, LoadContext& ctx);
    static Json expandPrefab(const Json& def, LoadContext& ctx, bool& ok);
};

}  // namespace engine
