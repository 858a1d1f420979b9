// A set of physics layers as a component field, e.g. the layers that count as ground. In data
// it is a list of layer names (["Ground", "Platforms"]) or the bit set as an integer.
#pragma once

#include <cstdint>

#include "engine/core/registry.h"

namespace engine {

struct LayerMask {
    std::uint32_t bits = 0;
    /// True if the layer is in the set.
    bool contains(int layer) const {
        return layer >= 0 && layer < GameObject::kLayerCount &&
               (bits >> static_cast<unsigned>(layer) & 1u);
    }
    bool operator==(const LayerMask&) const = default;
};

/// Layer names are those of the runtime's physics world (only "Default" without one).
template <>
struct FieldCodec<LayerMask> {
    static const char* name() { return "layer mask"; }
    static bool read(const Json& j, LayerMask& out, FieldContext& ctx);
    static Json write(LayerMask m) { return m.bits; }
};

}  // namespace engine
