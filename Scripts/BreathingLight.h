// A breathing bloom: the bloom's intensity rises to a random peak and sinks to a random trough
// by a fixed amount every frame, forever.
#pragma once

#include "engine/core/object.h"

namespace engine {
class BloomVolume;
}

class BreathingLight : public engine::Component {
  public:
    /// The change of intensity per frame (not per second).
    static constexpr float kStep = 0.01f;

    /// The current trough.
    float startIntensity = 0;
    /// The current peak.
    float endIntensity = 0;
    /// Draw a new peak.
    bool toEnd = true;
    /// Draw a new trough.
    bool toStart = true;
    /// Rising towards the peak.
    bool isGrowing = true;
    /// The bloom settings of the volume on this object, taken on the first frame.
    engine::BloomVolume* bloom = nullptr;
    /// Upper bound of the peaks.
    float maxIntensity = 0;
    /// Lower bound of the troughs.
    float minIntensity = 0;

    void onFirstFrame() override;
    void onFrame() override;
};
