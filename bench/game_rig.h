// A headless game for the benchmarks and the soak: a runtime on the shipped content with the
// executable's own platform services (app::installPlatform), or the same services without the
// renderer, over a fresh save folder, with a clock that splits each frame into its phases.
//
// Only one rig may live at a time: the game's singletons (the ratio state, the level manager)
// follow the most recently created runtime.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/platform.h"

namespace engine {
class Runtime;
class InputSystem;
class Renderer;
class Scene;
}  // namespace engine

namespace bench {

/// The shipped levels: the scenes of the build list named "Level" and a number, in list order.
std::vector<std::string> shippedLevels(const std::vector<std::string>& buildList);

/// The shipped content folder.
std::filesystem::path shippedContent();

/// A fresh folder under the system temp folder, removed with the object.
class TempFolder {
  public:
    explicit TempFolder(const std::string& stem);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

/// Seconds on the steady clock since an arbitrary start.
inline double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// The phases of the last frame, in seconds (see engine/core/runtime.h for the order).
struct FramePhases {
    double total = 0;  // the whole runFrame
    double tasks = 0;  // timed tasks and delayed calls (phase 6); needs markPhases()
    double late = 0;   // late-frame services: animation, audio, follow cameras
    double draw = 0;   // drawing (0 without a renderer)
    double audio = 0;  // mixing the sound, part of `late` (a window's sound thread does it)
};

struct RigOptions {
    std::filesystem::path content;  // empty: the shipped content
    bool draw = true;               // false: every service but the renderer
    int width = 1920, height = 1080;
    std::uint64_t seed = 1;
    bool unlockAllRatios = true;  // the fresh save has every ratio unlocked
};

class GameRig {
  public:
    explicit GameRig(RigOptions options);
    ~GameRig();
    GameRig(const GameRig&) = delete;
    GameRig& operator=(const GameRig&) = delete;

    /// False when the services or the build list could not be set up (see error()).
    bool ok() const { return error_.empty(); }
    /// What went wrong in set-up or in the last load.
    const std::string& error() const { return error_; }

    /// The runtime.
    engine::Runtime& runtime() { return *rt_; }
    /// The input service, which the bots press keys on.
    engine::InputSystem& input() { return *input_; }
    /// The renderer, or null without drawing.
    engine::Renderer* renderer() { return renderer_; }
    /// The build list's shipped levels.
    const std::vector<std::string>& levels() const { return levels_; }
    /// The save folder.
    const std::filesystem::path& saveDir() const { return save_.path(); }

    /// Loads a scene now, as the executable does for its first scene; its wall time goes to
    /// *seconds. False with error() set when it fails.
    bool load(const std::string& scene, double* seconds = nullptr);
    /// Puts the marker that ends the frame hooks at the end of the active scene, so the
    /// tasks phase can be timed (call after a load).
    void markPhases();
    /// Runs one frame of 1/60 s and times its phases.
    void frame();
    /// The phases of the last frame.
    const FramePhases& phases() const { return phases_; }

  private:
    friend struct PhaseClock;
    friend struct HooksEndMark;

    RigOptions options_;
    TempFolder save_;
    std::unique_ptr<engine::Runtime> rt_;
    app::Platform platform_;
    engine::InputSystem* input_ = nullptr;
    engine::Renderer* renderer_ = nullptr;
    std::vector<std::string> levels_;
    std::string error_;
    FramePhases phases_;
    double hooksEnd_ = 0, lateStart_ = 0, drawStart_ = 0, drawEnd_ = 0;
};

}  // namespace bench
