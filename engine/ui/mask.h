// A rectangular clip of an object's children: only the part of them inside the mask's own
// rectangle, shrunk by four insets, is drawn or takes pointer hits. The mask's own graphic is
// not clipped. Insets are in the mask's local units (canvas units when its scale is 1):
// positive values move each edge inward, negative ones outward.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/ui/rect_transform.h"

namespace engine {

/// Distances of the four edges from the rectangle's edges: [left, bottom, right, top].
struct Insets {
    float left = 0, bottom = 0, right = 0, top = 0;
    constexpr bool operator==(const Insets&) const = default;
};

template <>
struct FieldCodec<Insets> {
    static const char* name() { return "insets"; }
    static bool read(const Json& j, Insets& out, FieldContext& ctx);
    static Json write(const Insets& v) { return Json::array({v.left, v.bottom, v.right, v.top}); }
};

class Mask : public Component {
  public:
    Insets insets;

    /// The clip in the mask's local space: its rectangle shrunk by the insets.
    Rect clipRectLocal();
    /// The clip in world space (axis-aligned bounds of the local clip).
    Rect clipRectWorld();
};

}  // namespace engine
