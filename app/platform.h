// Plugs the platform services (rendering, physics, audio, interface, input, animation) into a
// runtime, windowed or headless.
#pragma once

#include <functional>
#include <string>

#include "app/options.h"
#include "app/replay.h"
#include "engine/core/math.h"

namespace engine {
class Runtime;
class GameObject;
}  // namespace engine

namespace app {

struct Platform {
    /// Applies one replayed input event through the same path as the devices.
    std::function<void(const ReplayEvent&)> applyReplayEvent;
    /// Writes a PNG of the last drawn frame; false with an error when it cannot.
    std::function<bool(const std::string& path, std::string& error)> saveScreenshot;
    /// Reads window events; returns false when the window was closed.
    std::function<bool()> pumpEvents;
    /// The player's velocity for --trace-frames (zero without physics).
    std::function<engine::Vec2(engine::GameObject&)> playerVelocity;
    /// The current resolution ratio for --trace-frames.
    std::function<int()> currentRatio;
    /// Called with each input event the devices produced this frame (for --record).
    std::function<void(std::function<void(const ReplayEvent&)>)> setRecorder;
    /// Records a pointer event of the window (window pixels) when recording.
    std::function<void(ReplayEvent::Kind, float x, float y)> recordPointer;
};

/// Adds the services to the runtime; false with a message when a device or setting fails.
bool installPlatform(engine::Runtime& rt, const Options& options, Platform& out,
                     std::string& error);

}  // namespace app
