// The debug overlay: a panel of debug buttons (set a ratio, pause, resume, restart) that a key
// shows and hides. The panel starts hidden.
#pragma once

#include "engine/core/object.h"

class DebugOverlay : public engine::Component {
  public:
    /// The panel of buttons that Toggle shows and hides.
    engine::GameObject* panel = nullptr;

    /// Shows the panel when hidden, hides it when shown.
    void Toggle();
};
