// Lights. A camera's picture is multiplied, per colour channel, by a light factor:
//
//   factor = (ambient + point lights) × scene light
//
//   ambient       the sum of colour × intensity of every enabled global Light2D (0 when the
//                 scene has 2D lights but none of them is global);
//   point lights  for each enabled point Light2D, colour × intensity × falloff, where the
//                 falloff is 1 within innerRadius, 0 beyond radius and eases smoothly between;
//   scene light   the product of colour × intensity of every enabled SceneLight: a uniform
//                 fill that scales the whole lit picture (an intensity of 2 doubles it, 0.5
//                 halves it); 1 when there is none.
//
// With no Light2D at all the 2D part is 1 (the picture is unlit), so a scene without lights
// looks as drawn. Channels saturate at full brightness, so an intensity above 1 brightens.
// Point lights are worked out on blocks of 4×4 screen pixels (one texel of the finest art at
// 1080p). Lights act on every camera's picture; the interface overlay is never lit.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/render/camera.h"
#include "engine/render/types.h"

namespace engine {

class Light2D : public Component {
  public:
    enum class Type { Global, Point };

    Type type = Type::Global;
    Color color{1, 1, 1, 1};
    float intensity = 1;
    float radius = 5;       // point lights: where the light ends, world units
    float innerRadius = 0;  // point lights: full intensity within, world units
};

class SceneLight : public Component {
  public:
    Color color{1, 1, 1, 1};
    float intensity = 1;
};

/// Light types in data: "Global" or "Point".
template <>
struct FieldCodec<Light2D::Type> {
    /// The type name in messages and the field table.
    static const char* name() { return "light type"; }
    /// Reads a value from data; false with ctx.error set when it is not one.
    static bool read(const Json& j, Light2D::Type& out, FieldContext& ctx);
    /// Writes a value back to data.
    static Json write(Light2D::Type t) { return t == Light2D::Type::Global ? "Global" : "Point"; }
};

/// Applies the lights to one camera's pixels of the frame. Keeps its buffers between frames.
class LightingPass {
  public:
    /// Multiplies the view's viewport of the frame (ARGB pixels, `pitch` pixels a row) by the
    /// light factor; does nothing when there are no lights or the factor is 1 everywhere.
    void apply(Argb* frame, int pitch, const CameraView& view, const std::vector<Light2D*>& lights,
               const std::vector<SceneLight*>& sceneLights);

  private:
    struct Point {
        Vec2 position;
        float inner, outer, r, g, b;  // colour already times intensity
    };
    using Rgb = std::array<float, 3>;

    // The steps of apply: the scene light's fill; the global lights' sum (1 without any 2D
    // light) while the point lights that reach the view go into points_; then either one
    // factor for the whole viewport or one per block of pixels.
    static Rgb sceneFill(const std::vector<SceneLight*>& sceneLights);
    Rgb gatherLights(const CameraView& view, const std::vector<Light2D*>& lights);
    static void applyUniform(Argb* frame, int pitch, const PixelRect& viewport, Rgb ambient,
                             Rgb fill);
    void computeBlocks(const CameraView& view, Rgb ambient, Rgb fill);
    void applyBlocks(Argb* frame, int pitch, const PixelRect& viewport) const;

    std::vector<std::uint16_t> blocks_;  // 8.8 fixed-point factors, 3 per block
    std::vector<Point> points_;
};

}  // namespace engine
