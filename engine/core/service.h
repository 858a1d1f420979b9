// A platform service plugged into the runtime (physics, rendering, audio, input, interface).
// The runtime calls each service's phase hooks in the frame order of runtime.h, in the order
// the services were added.
#pragma once

namespace engine {

class GameObject;
class Scene;

class Service {
  public:
    virtual ~Service() = default;
    /// Phase 2: read devices and replays, deliver input actions and pointer events.
    virtual void onInput() {}
    /// Phase 4, once per physics step after the components' physics-step hooks.
    virtual void onPhysicsStep(float /*step*/) {}
    /// After the frame hooks and tasks, before drawing (animation, audio clocks).
    virtual void onLateFrame() {}
    /// Phase 7: draw.
    virtual void onDraw() {}
    /// Phase 8, after the end-of-frame tasks.
    virtual void onEndOfFrame() {}
    /// An object is leaving the graph (destroyed or its scene unloaded).
    virtual void onObjectDestroyed(GameObject& /*object*/) {}
};

}  // namespace engine
