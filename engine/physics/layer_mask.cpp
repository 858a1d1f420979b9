/*
 * Reads a layer mask from JSON, either as a ready bit set or as names looked up in the physics
 * settings, and writes the result only on success.
 */
#include "engine/physics/layer_mask.h"

#include "engine/core/runtime.h"
#include "engine/physics/physics_world.h"

namespace engine {

bool FieldCodec<LayerMask>::read(const Json& j, LayerMask& out, FieldContext& ctx) {
    // Negative integers fall through to the list error below. Comparing in 64 bits lets 4294967296
    // be refused instead of wrapping to 0.
    if (j.is_number_unsigned() || (j.is_number_integer() && j.get<long long>() >= 0)) {
        if (j.get<unsigned long long>() > 0xffffffffull) {
            ctx.error = "a layer mask holds 32 bits, got " + describeJson(j);
            return false;
        }
        out.bits = j.get<std::uint32_t>();
        return true;
    }
    if (!j.is_array()) {
        ctx.error = "expected a list of layer names or a bit set, got " + describeJson(j);
        return false;
    }
    const PhysicsWorld* world = ctx.runtime ? ctx.runtime->service<PhysicsWorld>() : nullptr;
    const PhysicsSettings fallback;
    const PhysicsSettings& settings = world ? world->settings() : fallback;
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const int layer = j[i].is_string() ? settings.layerNamed(j[i].get<std::string>()) : -1;
        if (layer < 0) {
            ctx.error = "entry " + std::to_string(i) + ": " +
                        (j[i].is_string() ? "there is no physics layer named "
                                          : "expected a layer name, got ") +
                        describeJson(j[i]);
            return false;
        }
        // The layer is 0 to 31 here, so the shift stays in range. A repeated name sets the same
        // bit again, and an empty list gives 0.
        bits |= 1u << static_cast<unsigned>(layer);
    }
    out.bits = bits;
    return true;
}

}  // namespace engine
