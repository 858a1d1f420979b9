// A ratio pickup: touching it unlocks its ratio for good, switches the level to it at once
// and moves the selector's handle to its mark. A pickup whose ratio is already unlocked
// removes itself on its first frame.
#pragma once

#include <string>

#include "engine/core/object.h"

class UIDragClamp;

class ResolutionRatio : public engine::Component {
  public:
    /// The ratio this pickup unlocks, in decimal ("8").
    std::string resolutionRationumber;
    /// The selector, found on the first frame.
    UIDragClamp* uiDragClamp = nullptr;

    void onFirstFrame() override;
    void onTriggerStay(engine::Collider2D& other) override;

  private:
    std::string preferenceKey() const { return resolutionRationumber + "x"; }
    bool taken_ = false;  // several physics steps of one frame may report the same touch
};
