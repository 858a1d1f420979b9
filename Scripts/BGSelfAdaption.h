// Stretches or squeezes the interface background horizontally by the ratio of the canvas width
// to the 1920 it was drawn for, once, on its first frame.
#pragma once

#include "engine/core/object.h"

namespace engine {
class RectTransform;
}

class BGSelfAdaption : public engine::Component {
  public:
    /// The canvas width the background is drawn for.
    static constexpr float kReferenceWidth = 1920;

    /// The canvas whose width is measured.
    engine::RectTransform* CanvasRectTransform = nullptr;
    /// Scaled instead of this component's own object when set.
    engine::RectTransform* parentRectTransform = nullptr;

    void onFirstFrame() override;
};
