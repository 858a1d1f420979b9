// Bloom: bright parts of the frame bleed light into their surroundings.
//
// A BloomVolume anywhere in the loaded scenes switches it on (the first active one in scene
// order counts). After the cameras and the interface are drawn, the frame is reduced to 1/8
// of its size keeping only what is brighter than the threshold (by its brightest channel),
// blurred, and added back scaled by intensity × tint. An intensity of 0 leaves the frame as
// it is. The work is at 1/8 resolution and skips dark areas, so it stays cheap at 1080p on the
// software renderer.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/render/types.h"

namespace engine {

class BloomVolume : public Component {
  public:
    float intensity = 1;     // how much of the glow is added; 0 turns bloom off
    float threshold = 0.8f;  // brightness (0..1, brightest channel) where glow starts
    Color tint{1, 1, 1, 1};
};

/// Applies bloom to a frame; keeps its buffers between frames.
class BloomEffect {
  public:
    static constexpr int kFactor = 8;  // frame pixels per side of a bloom cell

    /// Adds the glow of the frame's bright parts to the frame (ARGB, `pitch` pixels a row).
    void apply(Argb* frame, int width, int height, int pitch, const BloomVolume& settings);

  private:
    // The steps of apply, in order. The bright pass reduces the frame to cells_, keeping what
    // is over the threshold (false when nothing is); the glow per cell goes into added_ as
    // 8.8 fixed point scaled by intensity and tint; adding back filters it bilinearly between
    // cell centres.
    bool brightPass(const Argb* frame, int width, int height, int pitch, float threshold);
    void blur();
    void toFixedPoint(const BloomVolume& settings);
    void addBack(Argb* frame, int width, int height, int pitch);
    int cw_ = 0, ch_ = 0;
    std::vector<float> cells_;          // 3 floats per cell
    std::vector<float> line_;           // one padded line of the blur
    std::vector<std::uint32_t> added_;  // 8.8 fixed-point glow per cell, 3 per cell
    std::vector<std::uint32_t> row_;    // one interpolated row, 3 per cell
};

}  // namespace engine
