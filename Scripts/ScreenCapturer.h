// Captures the screen at the end of the frame and hands the picture to the level manager, which
// loads the target scene and lets the new scene's wipe show the old picture. The capturer lives
// on an object that survives scene loads, so its timed task outlives the load it starts. The
// first capturer of the run becomes Instance; a copy in a later scene removes its own object.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "engine/core/object.h"
#include "engine/core/task.h"

namespace engine {
class Texture;
}

class ScreenCapturer : public engine::Component {
  public:
    /// The surviving capturer, or null before the first one is created.
    static ScreenCapturer* Instance();

    /// Captures this frame, then loads the scene after the active one.
    void Do();
    /// Captures this frame, then loads the named scene.
    void Do(const std::string& sceneName);
    /// Captures this frame, then loads the scene at that build index.
    void Do(int buildIndex);

    void onCreated() override;
    void onDestroyed() override;

  private:
    struct Next {};
    using Target = std::variant<Next, std::string, int>;
    engine::Task DoCor(Target target);
    std::shared_ptr<engine::Texture> captureScreen();
};
