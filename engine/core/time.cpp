/*
 * Advances the frame count and both clocks; only time_ and deltaTime_ are scaled.
 */
#include "engine/core/time.h"

namespace engine {

void Time::beginFrame(double realSeconds) {
    ++frame_;
    deltaTime_ = static_cast<float>(realSeconds * timeScale_);
    unscaledTime_ += realSeconds;
    time_ += realSeconds * timeScale_;
}

}  // namespace engine
