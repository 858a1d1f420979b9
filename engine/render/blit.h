// The software rasteriser behind the renderer: nearest-neighbour texture copies and fills
// into an ARGB frame, with colour and alpha modulation, straight-alpha blending, clipping,
// mirroring and turning. Every destination pixel samples the source texel under its centre,
// so whole-number scales give exact blocks and neighbouring draws meet without gaps.
#pragma once

#include <vector>

#include "engine/render/texture.h"
#include "engine/render/types.h"

namespace engine {

/// Pixels to draw into: `pitch` pixels per row.
struct BlitTarget {
    Argb* pixels = nullptr;
    int width = 0, height = 0, pitch = 0;
};

/// One texture draw: a source region into a destination rectangle of whole pixels.
struct BlitCommand {
    PixelRect source;
    PixelRect dest;
    PixelRect clip;  // already inside the target
    Modulation tint;
    bool flipX = false, flipY = false;
    float angleDegrees = 0;  // clockwise on screen
    Vec2 center;             // of the turn, pixels from dest's top-left
};

class Blitter {
  public:
    /// Draws a region of a texture.
    void draw(const BlitTarget& target, const Texture& texture, const BlitCommand& command);
    /// Fills a rectangle (already clipped to the target) with a colour, blending by its alpha.
    static void fill(const BlitTarget& target, const PixelRect& area, Modulation color);

  private:
    void drawTurned(const BlitTarget& target, const Texture& texture, const BlitCommand& c);
    // Fills row_ and spans_ from one source row through runs_.
    template <bool plain>
    void prepareRow(const Argb* sourceRow, const Modulation& tint);
    struct Run {
        int column, length;
    };
    struct Span {
        int start, length;
        bool opaque;  // copied; otherwise blended
    };
    std::vector<Run> runs_;     // destination columns by source column, reused
    std::vector<Argb> texels_;  // the texels of one source row made ready to draw, reused
    std::vector<Argb> row_;     // one source row made ready to draw, reused
    std::vector<Span> spans_;   // the parts of row_ that draw something, reused
};

}  // namespace engine
