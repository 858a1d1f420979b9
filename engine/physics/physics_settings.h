// The project's physics settings: gravity, the 32 named layers and which layers collide, read
// from a small JSON file (content/settings/physics.json):
//
//   { "format": 1,
//     "gravity": [0, -9.81],
//     "queriesHitTriggers": true,
//     "layers": ["Default", "Ground", "Player"],          // index = layer number, "" unnamed
//     "collisions": { "Player": ["Default", "Ground"] } }  // a layer's full partner list
//
// Every key is optional. A layer missing from "collisions" collides with every layer; a listed
// layer collides only with its partners, and a pair collides only when neither side leaves the
// other out, so the matrix is always symmetric.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

class Runtime;

struct PhysicsSettings {
    static constexpr int kLayerCount = GameObject::kLayerCount;
    static constexpr std::uint32_t kAllLayers = 0xffffffffu;

    PhysicsSettings();

    Vec2 gravity{0.0f, -9.81f};
    /// Whether overlap queries and ray casts report trigger colliders.
    bool queriesHitTriggers = true;
    /// Names by layer number; "" for an unnamed layer. Layer 0 is "Default".
    std::array<std::string, kLayerCount> layerNames;
    /// For each layer, the bit set of layers it collides with (kept symmetric).
    std::array<std::uint32_t, kLayerCount> collisionMasks;

    /// The number of the layer with that name, or -1.
    int layerNamed(std::string_view name) const;
    /// True if colliders on these two layers make contacts.
    bool layersCollide(int a, int b) const;
    /// Makes two layers collide or not (both directions).
    void setLayersCollide(int a, int b, bool collide);
};

/// Reads settings from a parsed document; `file` names the source in the error, which also
/// names the key and what was expected.
bool parsePhysicsSettings(const Json& doc, const std::string& file, PhysicsSettings& out,
                          std::string& error);

/// Reads a settings file of the content root (e.g. "settings/physics.json").
bool loadPhysicsSettings(Runtime& runtime, const std::string& contentPath, PhysicsSettings& out,
                         std::string& error);

}  // namespace engine
