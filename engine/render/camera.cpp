/*
 * Turns a camera's settings into the pixel rectangle and world scale used for one screen size, and
 * reads viewport rectangles from data. Views are computed afresh on each call, so they follow
 * changes to the camera's position, its fields and the output size.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.h"
#include "engine/render/renderer.h"

namespace engine {

static Registration<Camera> cameraReg(
    "Camera", "An orthographic camera drawing the world into a viewport of the screen",
    [](auto& t) {
        t.field("orthographicSize", &Camera::orthographicSize, "half the view height, world units");
        t.field("backgroundColor", &Camera::backgroundColor, "colour the viewport is cleared to");
        t.field("depth", &Camera::depth, "drawing order among cameras; higher draws on top");
        t.field("viewport", &Camera::viewport,
                "[x, y, width, height] in fractions of the screen, origin bottom-left");
        t.field("cullingMask", &Camera::cullingMask,
                "layers drawn: bit n set draws objects on layer n (all bits by default)");
        t.field("clearBackground", &Camera::clearBackground,
                "fill the viewport with the background colour before drawing");
    });

CameraView Camera::view(Vec2 screen) const {
    CameraView v;
    const float fx0 = std::clamp(viewport.x, 0.0f, 1.0f);
    // Edges are clamped, not the size, so a viewport hanging over the screen is cut off rather
    // than shifted.
    const float fx1 = std::clamp(viewport.x + viewport.w, 0.0f, 1.0f);
    const float fy0 = std::clamp(viewport.y, 0.0f, 1.0f);
    const float fy1 = std::clamp(viewport.y + viewport.h, 0.0f, 1.0f);
    const int x0 = static_cast<int>(std::lround(fx0 * screen.x));
    // Rounding edges instead of widths makes neighbours meet: two halves of a 1365-pixel screen
    // both round 682.5 to 683, leaving no gap.
    const int x1 = static_cast<int>(std::lround(fx1 * screen.x));
    // Fractions count from the bottom; screen rows from the top.
    const int top = static_cast<int>(std::lround((1 - fy1) * screen.y));
    // A viewport with y = 0 and h = 0.25 on 1080 rows spans rows 810 to 1080.
    const int bottom = static_cast<int>(std::lround((1 - fy0) * screen.y));
    v.viewport = {x0, top, std::max(0, x1 - x0), std::max(0, bottom - top)};
    v.center = transform().position().xy();
    // Otherwise pixelsPerUnit stays 0, which makes valid() false and screenToWorld answer the
    // centre.
    if (orthographicSize > 0 && v.viewport.h > 0) {
        // A height of 1080 at size 5 gives 108 pixels per unit; a width of 1920 then shows 8.89
        // units to each side.
        v.pixelsPerUnit = v.viewport.h / (2 * orthographicSize);
        v.halfExtents = {v.viewport.w / (2 * v.pixelsPerUnit), orthographicSize};
    }
    return v;
}

CameraView Camera::view() const {
    const Renderer* r = runtime().service<Renderer>();
    return view(r ? r->outputSize() : Vec2{1920, 1080});
}

bool FieldCodec<ScreenRect>::read(const Json& j, ScreenRect& out, FieldContext& ctx) {
    bool ok = j.is_array() && j.size() == 4;
    // Stops at the first element that is not a number; a wrong type or length skips the loop
    // entirely.
    for (std::size_t i = 0; ok && i < 4; ++i) ok = j[i].is_number();
    if (!ok) {
        ctx.error = "expected [x, y, width, height], got " + describeJson(j);
        return false;
    }
    // Written only after all four checks pass, so a failed read leaves out as it was. Ranges are
    // not checked here, since view() clamps them.
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
    return true;
}

}  // namespace engine
