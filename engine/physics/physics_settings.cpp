/*
 * Parses the physics settings from JSON and answers which layers collide. Parsing fills a fresh
 * settings object in a fixed order, layer names before the collision table that refers to them,
 * and replaces the caller's object only when everything succeeded. Helpers report failure by
 * returning false with a message, to which the file name is added. The collision masks hold each
 * pair in both directions, and the code that edits them here keeps the two bits equal.
 */
#include "engine/physics/physics_settings.h"

#include "engine/core/scene_loader.h"

namespace engine {

namespace {
constexpr int kFormat = 1;

std::uint32_t bit(int layer) {
    // The layer must be 0 to 31, as a larger shift is undefined; callers check or loop within that
    // range.
    return 1u << static_cast<unsigned>(layer);
}

bool fail(std::string& error, const std::string& file, const std::string& what) {
    error = file + ": " + what;
    return false;
}

// A layer written as a name, or as its number for an unnamed layer.
bool readLayerRef(const Json& j, const PhysicsSettings& s, int& out, std::string& what) {
    if (j.is_number_integer()) {
        // A number is accepted even when the layer has a name, since only the range is checked.
        out = j.get<int>();
        if (out < 0 || out >= PhysicsSettings::kLayerCount) {
            what = "layer numbers run from 0 to 31, got " + describeJson(j);
            return false;
        }
        return true;
    }
    if (!j.is_string()) {
        what = "expected a layer name, got " + describeJson(j);
        return false;
    }
    out = s.layerNamed(j.get<std::string>());
    if (out < 0) {
        what = "unknown layer \"" + j.get<std::string>() + "\"";
        return false;
    }
    return true;
}

bool checkKeys(const Json& doc, const std::string& file, std::string& error) {
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        // Unknown keys are errors, so a misspelled "gravity" is reported instead of silently
        // leaving the default in place.
        if (key != "format" && key != "gravity" && key != "queriesHitTriggers" && key != "layers" &&
            key != "collisions")
            return fail(
                error, file,
                "unknown key \"" + key +
                    "\" (expected format, gravity, queriesHitTriggers, layers, collisions)");
    }
    return true;
}

// The layer names by number; an empty name leaves the layer unnamed.
bool readLayerNames(const Json& layers, PhysicsSettings& s, const std::string& file,
                    std::string& error) {
    if (!layers.is_array())
        return fail(error, file,
                    "\"layers\": expected a list of layer names, got " + describeJson(layers));
    if (layers.size() > PhysicsSettings::kLayerCount)
        return fail(error, file,
                    "\"layers\": at most 32 layers, got " + std::to_string(layers.size()));
    // Clears the built-in "Default" as well: once a list is given, layer 0 has only the name the
    // list gives it. It also means the duplicate check below sees just the entries already read.
    s.layerNames = {};
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const std::string where = "\"layers\" entry " + std::to_string(i);
        if (!layers[i].is_string())
            return fail(error, file, where + ": expected a name, got " + describeJson(layers[i]));
        std::string name = layers[i].get<std::string>();
        // Empty names may repeat, because they mark unnamed layers.
        if (!name.empty() && s.layerNamed(name) >= 0)
            return fail(error, file, where + ": the name \"" + name + "\" is used twice");
        s.layerNames[i] = std::move(name);
    }
    return true;
}

// One row of the collision table: the layer its key names and the partners it lists.
bool readCollisionRow(const std::string& key, const Json& partners, const PhysicsSettings& s,
                      int& layer, std::uint32_t& mask, const std::string& file,
                      std::string& error) {
    const std::string where = "\"collisions\": \"" + key + "\"";
    std::string what;
    // The key is passed as a JSON string, so it is tried as a name first. A layer actually named
    // "7" therefore wins over layer number 7.
    if (!readLayerRef(Json(key), s, layer, what)) {
        // Keys are strings; an unnamed layer may be given by its number.
        char* end = nullptr;
        long n = std::strtol(key.c_str(), &end, 10);
        // The whole key must be a number: "12x" stops at the x and is refused. The empty key needs
        // its own test, since strtol would give 0 with the end pointer at the terminator. The
        // error shown is still the one from the name lookup.
        if (key.empty() || *end != '\0' || n < 0 || n >= PhysicsSettings::kLayerCount)
            return fail(error, file, where + ": " + what);
        layer = static_cast<int>(n);
    }
    if (!partners.is_array())
        return fail(error, file,
                    where + ": expected a list of layers, got " + describeJson(partners));
    mask = 0;
    for (std::size_t i = 0; i < partners.size(); ++i) {
        int partner = -1;
        if (!readLayerRef(partners[i], s, partner, what))
            return fail(error, file, where + " entry " + std::to_string(i) + ": " + what);
        // Naming a partner twice changes nothing, and an empty list leaves the mask 0, so the
        // layer collides with none.
        mask |= bit(partner);
    }
    return true;
}

bool readCollisions(const Json& rows, PhysicsSettings& s, const std::string& file,
                    std::string& error) {
    if (!rows.is_object())
        return fail(error, file,
                    "\"collisions\": expected an object of layer name to partner list, got " +
                        describeJson(rows));
    std::array<std::uint32_t, PhysicsSettings::kLayerCount> listed;
    // A layer without a row counts as listing all layers, so it restricts nothing itself. If layer
    // 1 lists only 2, and 2 and 3 have no rows, then 1 and 2 collide while 1 and 3 do not. The
    // loops below visit each pair in both orders, which clears the bit on both sides.
    listed.fill(PhysicsSettings::kAllLayers);
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        int layer = -1;
        std::uint32_t mask = 0;
        if (!readCollisionRow(it.key(), it.value(), s, layer, mask, file, error)) return false;
        // If a name and a number refer to the same layer, the row visited later replaces the
        // earlier one.
        listed[layer] = mask;
    }
    // A pair collides only when neither side leaves the other out.
    for (int a = 0; a < PhysicsSettings::kLayerCount; ++a)
        for (int b = 0; b < PhysicsSettings::kLayerCount; ++b)
            if (!(listed[a] & bit(b)) || !(listed[b] & bit(a))) s.collisionMasks[a] &= ~bit(b);
    return true;
}
}  // namespace

PhysicsSettings::PhysicsSettings() {
    layerNames[0] = "Default";
    // By default each layer collides with all layers, itself included; the collision table only
    // takes pairs away.
    collisionMasks.fill(kAllLayers);
}

int PhysicsSettings::layerNamed(std::string_view name) const {
    // Unnamed layers hold empty names, so without this test an empty name would match the first of
    // them.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (layerNames[i] == name) return i;
    return -1;
}

bool PhysicsSettings::layersCollide(int a, int b) const {
    // Out-of-range layers collide with nothing, and the test keeps the array index and the shift
    // within bounds.
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (collisionMasks[a] & bit(b)) != 0;
}

void PhysicsSettings::setLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return;
    // Both directions change together, because layersCollide reads only the mask of its first
    // argument.
    if (collide) {
        collisionMasks[a] |= bit(b);
        collisionMasks[b] |= bit(a);
    } else {
        collisionMasks[a] &= ~bit(b);
        collisionMasks[b] &= ~bit(a);
    }
}

bool parsePhysicsSettings(const Json& doc, const std::string& file, PhysicsSettings& out,
                          std::string& error) {
    // Starts from the defaults, so a key left out keeps its default value.
    PhysicsSettings s;
    if (!doc.is_object())
        return fail(error, file, "the physics settings file holds one JSON object");
    if (!checkKeys(doc, file, error)) return false;
    // The format may be omitted; only a value other than the supported one is refused.
    if (doc.contains("format") && doc["format"] != kFormat)
        return fail(error, file,
                    "format " + doc["format"].dump() + " is not supported (expected 1)");
    if (doc.contains("gravity")) {
        FieldContext fc;
        if (!FieldCodec<Vec2>::read(doc["gravity"], s.gravity, fc))
            return fail(error, file, "\"gravity\": " + fc.error);
    }
    if (doc.contains("queriesHitTriggers")) {
        const Json& q = doc["queriesHitTriggers"];
        if (!q.is_boolean())
            return fail(error, file,
                        "\"queriesHitTriggers\": expected true or false, got " + describeJson(q));
        s.queriesHitTriggers = q.get<bool>();
    }
    // Has to run before the collisions are read, whose rows and partners are looked up by these
    // names.
    if (doc.contains("layers") && !readLayerNames(doc["layers"], s, file, error)) return false;
    if (doc.contains("collisions") && !readCollisions(doc["collisions"], s, file, error))
        return false;
    out = std::move(s);
    return true;
}

bool loadPhysicsSettings(Runtime& runtime, const std::string& contentPath, PhysicsSettings& out,
                         std::string& error) {
    Json doc;
    // A failed read leaves the output settings as they were.
    if (!SceneLoader::readJsonFile(runtime, contentPath, doc, error)) return false;
    return parsePhysicsSettings(doc, contentPath, out, error);
}

}  // namespace engine
