/*
 * Turns JSON content into object graphs. buildScene passes each entry of "objects" to buildObject,
 * which either expands a prefab instance and builds the result, or makes one object and fills in
 * its keys, components and children, recursing for the latter. References between objects wait in
 * the LoadContext until resolveReferences, because a target may be built after the object that
 * names it. The context also carries the ids, the new roots, the prefab depth and the first error;
 * a failure travels up as false or null and ends the load. No component hooks are run here: the
 * caller marks the finished objects built and wakes them.
 */
#include "engine/core/scene_loader.h"

#include <fstream>
#include <sstream>

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"

namespace engine {

namespace {
constexpr int kMaxPrefabDepth = 16;
constexpr int kFormat = 1;

// A function-local static exists from its first use on, so sections can be registered during
// static initialisation of other files, in whatever order those run.
std::map<std::string, SceneLoader::SectionHandler>& sections() {
    static std::map<std::string, SceneLoader::SectionHandler> s;
    return s;
}

// A prefab file's parsed content, cached per runtime by the asset cache.
struct PrefabFile {
    std::shared_ptr<const Json> definition;
};
}  // namespace

// Accepts a file with one root ("object") or several ("objects"); "object" wins when both are
// there. The definition stays raw JSON, since each instance merges its own overrides before
// anything is built.
template <>
struct AssetLoader<PrefabFile> {
    static std::shared_ptr<PrefabFile> load(Runtime& rt, const std::filesystem::path&,
                                            const std::string& name, std::string& error) {
        Json doc;
        if (!SceneLoader::readJsonFile(rt, name, doc, error)) return nullptr;
        if (!doc.is_object() || (!doc.contains("object") && !doc.contains("objects"))) {
            error =
                name +
                ": a prefab file holds {\"format\": 1, \"object\": {...}} or \"objects\": [...]";
            return nullptr;
        }
        // The format key may be left out; only a present and different one is refused.
        if (doc.contains("format") && doc["format"] != kFormat) {
            error = name + ": format " + doc["format"].dump() + " is not supported (expected 1)";
            return nullptr;
        }
        auto out = std::make_shared<PrefabFile>();
        // The shape of the stored value tells the two kinds apart later: expandPrefab treats an
        // array as several roots and anything else as one object.
        out->definition =
            std::make_shared<Json>(doc.contains("object") ? doc["object"] : doc["objects"]);
        return out;
    }
};

// Keeps the first error only. The innermost failure is reported first and knows the most, so the
// vaguer messages added on the way up are dropped. Returning false lets callers report and give up
// in one statement.
bool LoadContext::fail(const std::string& what) {
    if (error.empty()) error = file + ": " + (where.empty() ? "" : where + ": ") + what;
    return false;
}

void SceneLoader::registerSection(const std::string& key, SectionHandler handler) {
    // Registering a key again replaces its earlier handler.
    sections()[key] = std::move(handler);
}

void SceneLoader::markBuilt(GameObject& root) {
    root.built_ = true;
    for (auto& c : root.children_) markBuilt(*c);
}

bool SceneLoader::parseJson(const std::string& text, const std::string& file, Json& out,
                            std::string& error) {
    // Names the place of a byte offset as line:column, which a designer can find.
    auto fail = [&](std::size_t at, std::string what) {
        // The offset may lie past the end, as when the text breaks off early; clamping keeps the
        // scan inside it.
        at = std::min(at, text.size());
        int line = 1, col = 1;
        for (std::size_t i = 0; i < at; ++i) {
            if (text[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        error = file + ":" + std::to_string(line) + ":" + std::to_string(col) +
                ": not valid JSON (" + what + ")";
        return false;
    };
    try {
        out = Json::parse(text);
        return true;
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        // Drops the library's own bracketed prefix from the message.
        if (auto p = what.find("parse error"); p != std::string::npos) what = what.substr(p);
        // The exception counts bytes from 1 and uses 0 for an unknown place, while the scan wants
        // an offset from 0.
        return fail(e.byte == 0 ? 0 : e.byte - 1, what);
    } catch (const Json::exception& e) {
        // A number too large for a double ("1e999") comes without a position: find its text.
        std::string what = e.what();
        if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        std::size_t at = 0;
        // The message quotes the number between single quotes, so the first occurrence of that
        // text in the file is taken as the place. If it isn't found, the report falls back to the
        // start of the file.
        if (auto open = what.find('\''); open != std::string::npos)
            if (auto close = what.find('\'', open + 1); close != std::string::npos)
                at = text.find(what.substr(open + 1, close - open - 1));
        return fail(at == std::string::npos ? 0 : at, what);
    }
}

bool SceneLoader::readJsonFile(Runtime& rt, const std::string& contentPath, Json& out,
                               std::string& error) {
    std::filesystem::path file;
    if (!rt.assets().resolve(contentPath, file, error)) return false;
    std::string text;
    // readLimited yields a value only when it fails; on success the text is filled and failed is
    // empty.
    if (auto failed = files::readLimited(file, files::kTextContentLimit, text)) {
        error = contentPath +
                (failed->failure == files::ReadFailure::TooLarge
                     ? ": too large for a content file (" + failed->reason + ")"
                     : ": cannot read the file (" + file.string() + ": " + failed->reason + ")");
        return false;
    }
    return parseJson(text, contentPath, out, error);
}

// Hands out the cached definition itself, shared by every instance of the prefab, hence const: a
// caller that wants to merge overrides must copy it first, as expandPrefab does.
bool SceneLoader::loadPrefabDefinition(Runtime& rt, const std::string& contentPath,
                                       std::shared_ptr<const Json>& out, std::string& error) {
    auto file = rt.assets().get<PrefabFile>(contentPath, error);
    if (!file) return false;
    out = file->definition;
    return true;
}

bool SceneLoader::buildScene(const Json& doc, LoadContext& ctx) {
    if (!doc.is_object()) return ctx.fail("a scene file holds one JSON object");
    if (doc.contains("format") && doc["format"] != kFormat)
        return ctx.fail("format " + doc["format"].dump() + " is not supported (expected 1)");
    // All top-level keys are checked before the first object is made, so a misspelt section name
    // fails the load instead of being silently ignored.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        if (key == "format" || key == "name" || key == "objects" || key == "comment") continue;
        if (!sections().count(key)) return ctx.fail("unknown key \"" + key + "\"");
    }
    if (doc.contains("objects")) {
        const Json& objs = doc["objects"];
        if (!objs.is_array()) return ctx.fail("\"objects\" must be a list");
        for (std::size_t i = 0; i < objs.size(); ++i) {
            ctx.where = "objects[" + std::to_string(i) + "]";
            if (!buildObject(objs[i], ctx, nullptr)) return false;
        }
    }
    // Sections run in a second pass, after every object of the file exists, so a handler can look
    // objects up wherever its key stands. References are still unresolved at this point.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        auto s = sections().find(it.key());
        if (s == sections().end()) continue;
        ctx.where = "\"" + it.key() + "\"";
        // This general text shows only when the handler has reported nothing itself, since fail
        // keeps the first error.
        if (!s->second(it.value(), ctx)) return ctx.fail("cannot read this section");
    }
    ctx.where.clear();
    return true;
}

namespace {
// Lays an instance's overrides over a prefab's object definition.
void mergeObject(Json& base, const Json& over) {
    // Keys that are not treated specially below replace the prefab's value whole. Transforms merge
    // key by key, components by type and position, and children by name, recursively.
    for (auto it = over.begin(); it != over.end(); ++it) {
        const std::string& key = it.key();
        // Copying this key would make the merged definition name the instance's own file again. A
        // "prefab" key already in base stays, and buildObject expands that inner prefab next.
        if (key == "prefab") continue;
        if (key == "transform" && base.contains("transform") && base["transform"].is_object() &&
            it->is_object()) {
            // An instance that gives only a position keeps the prefab's rotation and scale.
            for (auto t = it->begin(); t != it->end(); ++t) base["transform"][t.key()] = t.value();
        } else if (key == "components" && it->is_array() && base.contains("components") &&
                   base["components"].is_array()) {
            // Counts the overrides met so far per type, so the nth override of a type goes to the
            // nth component of that type. With base types A, B, A, two overrides of type A reach
            // the first and third entries, and a third override finds no partner and is added as a
            // new component.
            std::map<std::string, int> seen;
            for (const Json& oc : *it) {
                if (!oc.is_object() || !oc.contains("type") || !oc["type"].is_string()) {
                    base["components"].push_back(oc);  // reported when built
                    continue;
                }
                std::string type = oc["type"].get<std::string>();
                int want = seen[type]++;
                Json* target = nullptr;
                // n counts the components of this type passed so far; it advances only on a type
                // match, because the comparison before it stops the expression otherwise.
                int n = 0;
                for (Json& bc : base["components"])
                    if (bc.is_object() && bc.value("type", "") == type && n++ == want) {
                        target = &bc;
                        break;
                    }
                if (!target) {
                    base["components"].push_back(oc);
                    continue;
                }
                // Fields merge one level deep: a list or object given for a field replaces the old
                // value entirely.
                for (auto f = oc.begin(); f != oc.end(); ++f) (*target)[f.key()] = f.value();
            }
        } else if (key == "children" && it->is_array() && base.contains("children") &&
                   base["children"].is_array()) {
            // Children pair up by name with the first match in the prefab. An entry without a
            // name, or with one the prefab lacks, becomes an additional child.
            for (const Json& och : *it) {
                Json* target = nullptr;
                if (och.is_object() && och.contains("name") && och["name"].is_string())
                    for (Json& bch : base["children"])
                        if (bch.is_object() &&
                            bch.value("name", "") == och["name"].get<std::string>()) {
                            target = &bch;
                            break;
                        }
                if (target)
                    mergeObject(*target, och);
                else
                    base["children"].push_back(och);
            }
        } else {
            // Also reached when base lacks the key or the two shapes differ. A value of the wrong
            // kind is copied as it is and reported when the object is built.
            base[key] = it.value();
        }
    }
}
}  // namespace

// Returns the prefab's definition with the instance's overrides laid over it: an object, or an
// array for a prefab of several roots. The caller must have checked that def has a "prefab" key.
// The result counts only when ok is true; otherwise the reason is in ctx.
Json SceneLoader::expandPrefab(const Json& def, LoadContext& ctx, bool& ok) {
    ok = false;
    if (!def["prefab"].is_string()) {
        ctx.fail("\"prefab\" must be a file path");
        return {};
    }
    // The depth is the number of instances being built around this one, so 16 levels pass and the
    // 17th is refused. Without the limit a prefab that contains itself would recurse until the
    // stack ran out.
    if (ctx.prefabDepth >= kMaxPrefabDepth) {
        ctx.fail("prefabs nest deeper than " + std::to_string(kMaxPrefabDepth) +
                 " levels (does a prefab contain itself?)");
        return {};
    }
    std::shared_ptr<const Json> p;
    std::string err;
    if (!loadPrefabDefinition(ctx.runtime, def["prefab"].get<std::string>(), p, err)) {
        ctx.fail(err);
        return {};
    }
    // A copy, because the merge writes into it and the cached definition serves all later
    // instances.
    Json base = *p;
    if (base.is_array()) {
        // Several roots: the instance's "objects" entries merge into the roots of the same
        // name (so a level can set the controller's ratios on the shared furniture).
        for (auto it = def.begin(); it != def.end(); ++it) {
            if (it.key() == "prefab" || it.key() == "comment") continue;
            if (it.key() != "objects" || !it->is_array()) {
                ctx.fail(
                    "an instance of a prefab of several roots takes only \"objects\": [...], "
                    "overrides matched to the roots by name (got \"" +
                    it.key() + "\")");
                return {};
            }
            for (const Json& o : *it) {
                const std::string name =
                    o.is_object() && o.contains("name") && o["name"].is_string()
                        ? o["name"].get<std::string>()
                        : std::string();
                Json* target = nullptr;
                for (Json& root : base)
                    if (!name.empty() && root.is_object() && root.contains("name") &&
                        root["name"] == name) {
                        target = &root;
                        break;
                    }
                // Stricter than children in mergeObject, where an unmatched name adds a child:
                // here an override has to hit an existing root, so a renamed root shows up as an
                // error.
                if (!target) {
                    ctx.fail("the override " +
                             (name.empty() ? describeJson(o) : "\"" + name + "\"") +
                             " names no root of " + def["prefab"].get<std::string>());
                    return {};
                }
                mergeObject(*target, o);
            }
        }
        ok = true;
        return base;
    }
    // If the prefab is itself an instance of another one, these overrides end up beside its inner
    // "prefab" key and are merged again, one level further in, when buildObject expands that.
    mergeObject(base, def);
    ok = true;
    return base;
}

// Returns the new object, or the first one for a prefab of several roots. Null means the load
// should be given up; objects made so far stay attached to their owner, and dropping them is up to
// whoever owns the context.
GameObject* SceneLoader::buildObject(const Json& def, LoadContext& ctx, GameObject* parent) {
    if (!def.is_object()) {
        ctx.fail("an object must be a JSON object, got " + describeJson(def));
        return nullptr;
    }
    if (def.contains("prefab")) {
        bool ok = false;
        Json expanded = expandPrefab(def, ctx, ok);
        if (!ok) return nullptr;
        // Raised only around building the expanded definition, so it counts nesting and not the
        // number of instances standing side by side.
        ++ctx.prefabDepth;
        const std::string saved = ctx.where;
        ctx.where = saved + " (prefab " + def["prefab"].get<std::string>() + ")";
        GameObject* first = nullptr;
        if (expanded.is_array()) {
            for (const Json& e : expanded) {
                GameObject* o = buildObject(e, ctx, parent);
                if (!o) return nullptr;
                if (!first) first = o;
            }
        } else {
            first = buildObject(expanded, ctx, parent);
        }
        --ctx.prefabDepth;
        ctx.where = saved;
        return first;
    }
    std::string name = "GameObject";
    if (def.contains("name")) {
        if (!def["name"].is_string()) {
            ctx.fail("\"name\" must be a string");
            return nullptr;
        }
        name = def["name"].get<std::string>();
    }
    // Ownership passes to the parent or the scene before any key is read. The raw pointer stays
    // valid after the move, and obj->path() below can already include the ancestors.
    auto owned = std::make_unique<GameObject>(ctx.runtime, name);
    GameObject* obj = owned.get();
    ctx.runtime.noteGraphChanged();  // a prefab may be built into a live scene
    if (parent) {
        obj->parent_ = parent;
        parent->children_.push_back(std::move(owned));
    } else {
        // Without a direct parent the object is a root of this load: it goes under the context's
        // parent if there is one, as when a prefab is built into a live scene, and otherwise among
        // the scene's roots.
        GameObject* p = ctx.parent;
        if (p) {
            obj->parent_ = p;
            p->children_.push_back(std::move(owned));
        } else {
            obj->scene_ = ctx.scene;
            ctx.scene->roots_.push_back(std::move(owned));
        }
        // Only top-level objects are listed here; resolveReferences searches them before any
        // scene's roots.
        ctx.roots.push_back(obj);
    }
    const std::string saved = ctx.where;
    ctx.where = "object \"" + obj->path() + "\"";
    bool ok = applyObjectKeys(*obj, def, ctx);
    // Restored on failure too, which loses nothing: fail has already copied the place into the
    // error.
    ctx.where = saved;
    return ok ? obj : nullptr;
}

// The order is fixed whatever the file's order: the object's own keys, then components, then
// children. A component's field readers therefore see the tag, layer and transform already set,
// and children are built under a finished parent.
bool SceneLoader::applyObjectKeys(GameObject& obj, const Json& def, LoadContext& ctx) {
    for (auto it = def.begin(); it != def.end(); ++it)
        if (!applyObjectKey(obj, it.key(), it.value(), ctx)) return false;
    if (def.contains("components")) {
        const Json& comps = def["components"];
        if (!comps.is_array()) return ctx.fail("\"components\" must be a list");
        for (const Json& cdef : comps)
            if (!addComponent(obj, cdef, ctx)) return false;
    }
    if (def.contains("children")) {
        const Json& kids = def["children"];
        if (!kids.is_array()) return ctx.fail("\"children\" must be a list");
        for (const Json& k : kids)
            if (!buildObject(k, ctx, &obj)) return false;
    }
    return true;
}

bool SceneLoader::applyObjectKey(GameObject& obj, const std::string& key, const Json& v,
                                 LoadContext& ctx) {
    // Read elsewhere or meant for people; accepted here so they don't count as unknown keys.
    if (key == "name" || key == "children" || key == "components" || key == "comment") return true;
    if (key == "tag") {
        if (!v.is_string()) return ctx.fail("\"tag\" must be a string");
        obj.tag = v.get<std::string>();
    } else if (key == "layer") {
        // The integer check comes first because get<int> throws on a value that is not a number.
        if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() >= GameObject::kLayerCount)
            return ctx.fail("\"layer\" must be an integer from 0 to " +
                            std::to_string(GameObject::kLayerCount - 1) + ", got " +
                            describeJson(v));
        obj.setLayer(v.get<int>());
    } else if (key == "active") {
        if (!v.is_boolean()) return ctx.fail("\"active\" must be true or false");
        // Written straight to the member: the object is not awake yet, and its hooks depend on
        // this flag later.
        obj.activeSelf_ = v.get<bool>();
    } else if (key == "id") {
        if (!v.is_string() && !v.is_number_integer()) return ctx.fail("\"id\" must be a string");
        // Numbers are kept as text, so 7 and "7" are the same id.
        std::string id = v.is_string() ? v.get<std::string>() : std::to_string(v.get<long long>());
        // Ids are shared by everything built in one context, prefab contents included. A prefab
        // that carries an id can therefore be placed only once per scene file.
        if (ctx.ids.count(id)) return ctx.fail("the id \"" + id + "\" is used twice");
        ctx.ids[id] = &obj;
    } else if (key == "transform") {
        return readTransform(obj, v, ctx);
    } else {
        return ctx.fail("unknown key \"" + key + "\"");
    }
    return true;
}

bool SceneLoader::readTransform(GameObject& obj, const Json& v, LoadContext& ctx) {
    if (!v.is_object()) return ctx.fail("\"transform\" must be an object");
    FieldContext fc{&ctx.runtime, &ctx, &obj, {}};
    for (auto t = v.begin(); t != v.end(); ++t) {
        bool good = true;
        if (t.key() == "position") {
            // The current value goes in as the starting point for the reader.
            Vec3 p = obj.transform.localPosition();
            good = FieldCodec<Vec3>::read(t.value(), p, fc);
            obj.transform.setLocalPosition(p);
        } else if (t.key() == "rotation") {
            // A bare number turns about z, as a 2D object turns.
            Vec3 r = obj.transform.localEulerAngles();
            if (t.value().is_number())
                r = {0, 0, t.value().get<float>()};
            else
                good = FieldCodec<Vec3>::read(t.value(), r, fc);
            obj.transform.setLocalEulerAngles(r);
        } else if (t.key() == "scale") {
            // Scale starts from 1 on each axis, not from the current value, and a list of two
            // keeps z at 1: [2, 3] gives (2, 3, 1), so a flat scale cannot squash the object in
            // depth.
            Vec3 s{1, 1, 1};
            good = FieldCodec<Vec3>::read(t.value(), s, fc);
            if (good && t.value().size() == 2) s.z = 1;
            obj.transform.setLocalScale(s);
        } else {
            return ctx.fail("transform: unknown key \"" + t.key() + "\"");
        }
        if (!good) return ctx.fail("transform: \"" + t.key() + "\": " + fc.error);
    }
    return true;
}

bool SceneLoader::addComponent(GameObject& obj, const Json& cdef, LoadContext& ctx) {
    if (!cdef.is_object() || !cdef.contains("type") || !cdef["type"].is_string())
        return ctx.fail("a component needs a \"type\" naming its kind");
    const std::string type = cdef["type"].get<std::string>();
    const TypeInfo* info = Registry::instance().find(type);
    if (!info) return ctx.fail("unknown component type \"" + type + "\"");
    std::unique_ptr<Component> c = info->create();
    Component* raw = c.get();
    // The owner is set before any field is read, so a reader can rely on the component belonging
    // to its object.
    c->object_ = &obj;
    obj.components_.push_back(std::move(c));
    const std::string objWhere = ctx.where;
    for (auto f = cdef.begin(); f != cdef.end(); ++f) {
        if (f.key() == "type" || f.key() == "comment") continue;
        ctx.where = objWhere + ": component \"" + type + "\": field \"" + f.key() + "\"";
        if (f.key() == "enabled") {
            if (!f.value().is_boolean()) return ctx.fail("expected true or false");
            // No hook fires for this; the flag is only stored until the object is woken.
            raw->enabled_ = f.value().get<bool>();
            continue;
        }
        const FieldInfo* field = info->field(f.key());
        if (!field) {
            // The place is shortened to the component, since the message itself names the field.
            ctx.where = objWhere + ": component \"" + type + "\"";
            return ctx.fail("unknown field \"" + f.key() + "\"");
        }
        FieldContext fc{&ctx.runtime, &ctx, &obj, {}};
        if (!field->read(*raw, f.value(), fc)) return ctx.fail(fc.error);
    }
    ctx.where = objWhere;
    return true;
}

// Must run after the whole graph is built. Each queued reference is looked up by id, by relative
// path or by absolute path, then handed to its setter; the first one that fails ends the load.
bool SceneLoader::resolveReferences(LoadContext& ctx) {
    if (!ctx.error.empty()) return false;
    // Looks a path up from the roots: "/Hud/Score" loses its slash and splits into the root name
    // "Hud" and the rest "Score". The roots of this load come first, then the scene being built,
    // then the loaded scenes, so a new object wins over an older one of the same name.
    auto findAbsolute = [&](std::string_view path) -> GameObject* {
        if (!path.empty() && path[0] == '/') path.remove_prefix(1);
        std::string_view first = path, rest;
        if (auto slash = path.find('/'); slash != std::string_view::npos) {
            first = path.substr(0, slash);
            rest = path.substr(slash + 1);
        }
        auto tryRoots = [&](const std::vector<std::unique_ptr<GameObject>>& roots) -> GameObject* {
            for (auto& r : roots)
                if (r->name == first && !r->destroyed()) {
                    GameObject* hit = rest.empty() ? r.get() : r->findPath(rest);
                    // Root names may repeat, so a root without the rest of the path does not end
                    // the search; the next one of that name is tried.
                    if (hit) return hit;
                }
            return nullptr;
        };
        for (GameObject* r : ctx.roots)
            if (r->name == first) {
                GameObject* hit = rest.empty() ? r : r->findPath(rest);
                if (hit) return hit;
            }
        if (ctx.scene)
            if (GameObject* hit = tryRoots(ctx.scene->roots())) return hit;
        for (auto& s : ctx.runtime.scenes().loaded())
            if (GameObject* hit = tryRoots(s->roots())) return hit;
        return nullptr;
    };
    for (auto& ref : ctx.refs) {
        const std::string text = ref.value.get<std::string>();
        GameObject* target = nullptr;
        if (text[0] == '@') {
            auto it = ctx.ids.find(text.substr(1));
            target = it == ctx.ids.end() ? nullptr : it->second;
        } else if (text == "." || text.rfind("./", 0) == 0 || text.rfind("../", 0) == 0 ||
                   text == "..") {
            // Climb first; climbing above a root lands among the roots of the scene.
            GameObject* base = ref.owner;
            std::string_view rest = text;
            bool aboveRoots = false;
            // Each turn strips one ".." with its slash and goes up one parent. For an owner at
            // A/B/C, "../../X" becomes "../X" at B, then "X" at A, and X is looked up under A. For
            // a root owner, "../B/C" has no parent to climb to, so "B/C" is searched from the
            // roots.
            while (rest.rfind("..", 0) == 0 && base) {
                rest.remove_prefix(rest.size() >= 3 ? 3 : 2);
                if (base->parent())
                    base = base->parent();
                else
                    aboveRoots = true;
                if (aboveRoots) break;
            }
            if (aboveRoots)
                target = findAbsolute(rest);
            else if (base)
                target = base->findPath(rest);
        } else {
            target = findAbsolute(text);
        }
        // Puts back the place noted with the reference, so an error names the field that holds it
        // and not wherever the build ended.
        ctx.where = ref.where;
        if (!target) return ctx.fail("reference \"" + text + "\" does not match any object");
        std::string err;
        // A found object can still be turned down by the setter, which gives its reason in err.
        if (!ref.set(target, err)) return ctx.fail("reference \"" + text + "\": " + err);
    }
    ctx.refs.clear();
    ctx.where.clear();
    return true;
}

}  // namespace engine
