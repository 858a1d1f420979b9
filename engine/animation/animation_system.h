// The service that updates every animator once a frame, in the runtime's late-frame phase:
// after the frame hooks and the timed tasks (so parameters set anywhere in a frame show in
// that frame) and before drawing. Install it once when the runtime is set up, before scenes
// load; animators created without it log an error and stay still.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/service.h"

namespace engine {

class Animator;
class Runtime;

class AnimationSystem : public Service {
  public:
    explicit AnimationSystem(Runtime& runtime) : runtime_(runtime) {}

    /// Adds the service to a runtime, or returns the one it has. Services may not be added
    /// while the runtime walks them, so call this during set-up, not from a hook.
    static AnimationSystem& install(Runtime& runtime);

    /// Updates every active and enabled animator with the scaled frame time, in the order they
    /// were created.
    void onLateFrame() override;

    /// Starts updating an animator (Animator does this when it is created).
    void add(Animator* animator);
    /// Stops updating an animator (when it is destroyed); safe during the update walk.
    void remove(Animator* animator);
    /// Number of animators being updated.
    int animatorCount() const;

  private:
    // One slot an animator: the walk reads whether it runs from here, without visiting its
    // object and the object's parents, while the graph stays as it was when that was noted.
    struct Slot {
        Animator* animator;  // null once removed during the walk
        bool running;        // active and enabled at runningVersion_
    };
    void noteRunning();

    Runtime& runtime_;
    std::vector<Slot> animators_;
    std::uint64_t runningVersion_ = 0;  // the graph version the running flags were noted at
    bool walking_ = false;
    bool holes_ = false;
};

}  // namespace engine
