// The operations of the debug buttons: set a ratio, pause or resume, restart the level.
#pragma once

#include "engine/core/object.h"

class TESTBUTTON : public engine::Component {
  public:
    /// Sets the ratio as the selector would, with the same checks.
    void Click(int resolutionRatio);
    /// Pauses or resumes the level through its controller.
    void Pause(bool enable);
    /// Restarts the current level.
    void RestartScene();
};
