// What a graphic needs to draw itself: the renderer, the fonts, the screen height (to turn
// the interface's y-up world space into the renderer's y-down screen pixels) and the clip of
// the masks above it.
#pragma once

#include <optional>

#include "engine/render/renderer.h"
#include "engine/render/types.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class FontCache;

struct UIDrawContext {
    Renderer& renderer;
    FontCache& fonts;
    float screenHeight = 0;
    std::optional<PixelRect> clip;  // screen pixels; none when no mask is above
};

}  // namespace engine
