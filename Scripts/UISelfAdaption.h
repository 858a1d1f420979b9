// Fits the interface, laid out for a 1920-wide canvas, to a canvas of another width, once, on
// its first frame: each group under this object moves towards or away from the screen edge it
// sits on so edge-anchored controls keep their distance from the edge, and on a narrower canvas
// it is also scaled down. "BackGround" and "ScaleAdaption" are left alone; the children of
// "MidAdaption" are moved one by one while the group itself is scaled. A group anchored exactly
// at x 0 ends the adaptation there: it and everything after it keep their designed layout.
#pragma once

#include "engine/core/object.h"

class UISelfAdaption : public engine::Component {
  public:
    /// The canvas width the layout is designed for.
    static constexpr float kReferenceWidth = 1920;

    void onFirstFrame() override;

  private:
    // Adapts one child; false when the adaptation must stop here.
    bool adaptNarrow(engine::GameObject& child, float W, float k);
    bool adaptWide(engine::GameObject& child, float W);
};
