// What an input action callback receives: the phase, the value and whether it is held.
#pragma once

#include <string_view>

#include "engine/core/math.h"

namespace engine {

struct InputContext {
    /// Started: the action left its rest state (always followed at once by Performed).
    /// Performed: it was pressed, or its value changed while away from rest.
    /// Canceled: it went back to rest (button released, vector back to zero).
    enum Phase { Started, Performed, Canceled };

    Phase phase = Performed;
    Vec2 value;               // the vector; a button gives (1, 0) while held and (0, 0) at rest
    bool isPressed = false;   // held (buttons) or away from zero (vectors)
    std::string_view action;  // the action's name
    double time = 0;          // scaled game time of the callback

    bool started() const { return phase == Started; }
    bool performed() const { return phase == Performed; }
    bool canceled() const { return phase == Canceled; }
    /// The value read as a vector.
    Vec2 readVector() const { return value; }
};

}  // namespace engine
