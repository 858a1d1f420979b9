// Shows the player, once, what went wrong with the saved progress or the settings (a damaged
// file set aside, a file that cannot be read, another copy of the game on the same save): a
// short line on a dark band across the top of the screen for a few seconds, over whatever
// scene is showing.
// The full message, with the file's path, is in the log already.
#pragma once

#include <string>
#include <vector>

#include "engine/core/service.h"

namespace engine {
class Runtime;
class GameObject;
}  // namespace engine

namespace app {

class SaveNotice : public engine::Service {
  public:
    /// How long the line stays, in seconds of real time.
    static constexpr float kShowSeconds = 6.0f;
    /// The name of the object that shows it (a surviving canvas).
    static constexpr const char* kObjectName = "SaveNotice";

    /// Collects the notices of the runtime's preference store and settings (if any).
    explicit SaveNotice(engine::Runtime& runtime);

    /// Once a scene is showing: puts the notices on screen, then takes them down on time.
    void onLateFrame() override;
    void onObjectDestroyed(engine::GameObject& object) override;

    /// The lines still to be shown.
    const std::vector<std::string>& pending() const { return pending_; }

  private:
    engine::Runtime& runtime_;
    std::vector<std::string> pending_;
    engine::GameObject* shown_ = nullptr;
    double shownAt_ = 0;
};

}  // namespace app
