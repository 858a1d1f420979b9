// On touch screens, keeps a strip along the bottom of the screen for the on-screen keys: the
// cameras that drew the whole screen draw the world above the strip instead, so no key ever
// covers the player, its start or the floor the route runs along; the keys sit in the strip.
#pragma once

#include "engine/core/object.h"

class TouchControlStrip : public engine::Component {
  public:
    /// Height of the strip in canvas units of this object's canvas (the keys are 160 high).
    float stripHeight = 200;

    /// The strip as a fraction of the screen height, for this canvas (0 without a canvas).
    float StripFraction() const;

  protected:
    void onFirstFrame() override;
};
