// Game time: scaled time (what waits, physics and fades follow), frame step, time scale,
// the fixed physics step and the target frame rate.
#pragma once

#include <cstdint>

namespace engine {

class Time {
  public:
    /// Scaled seconds since the runtime started.
    double time() const { return time_; }
    /// Unscaled seconds since the runtime started.
    double unscaledTime() const { return unscaledTime_; }
    /// Scaled duration of the current frame.
    float deltaTime() const { return deltaTime_; }
    /// Multiplier from real to game time; 0 freezes waits, physics and fades.
    float timeScale() const { return timeScale_; }
    /// Sets the time scale (negative values become 0).
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    /// The fixed physics step in scaled seconds.
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    /// Frames started so far; the first frame is frame 0.
    std::int64_t frameCount() const { return frame_; }
    /// The frame rate the main loop paces to.
    int targetFrameRate() const { return targetFrameRate_; }
    /// Sets the frame rate the main loop paces to.
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    /// Advances the clocks by one frame of the given real duration (main loop only).
    void beginFrame(double realSeconds);

  private:
    double time_ = 0, unscaledTime_ = 0;
    float deltaTime_ = 0;
    float timeScale_ = 1;
    float fixedDeltaTime_ = 0.02f;
    std::int64_t frame_ = -1;
    int targetFrameRate_ = 60;
};

}  // namespace engine
