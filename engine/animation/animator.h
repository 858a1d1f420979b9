// The Animator component: plays an animator controller on its object. It holds the values of
// the controller's parameters, the current state and its playhead, and once a frame (in the
// AnimationSystem's late-frame work, after every frame hook and timed task, so parameters set
// in a frame show in that frame) it:
//   1. advances the playhead by the scaled frame time x its speed x the state's speed (a time
//      scale of 0 holds it), calling the clip's events that the playhead reaches;
//   2. takes the first transition whose conditions hold (transitions from any state first,
//      then those of the current state, in file order), consuming the triggers it tested;
//   3. writes the current frame's sprite, and the alpha parameter's value as the colour's
//      alpha, to a SpriteRenderer on the same object.
// Disabling the component freezes it where it is; enabling it writes its current frame again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator_controller.h"
#include "engine/core/object.h"

namespace engine {

class SpriteRenderer;

class Animator : public Component {
  public:
    /// Most whole passes of a looping clip whose events are replayed in one update; a longer
    /// stall skips the older ones rather than flooding the object with calls.
    static constexpr int kMaxReplayedPasses = 8;

    /// Content path of the controller file, loaded when the component is created.
    std::string controller;
    /// Playback speed multiplier for every state (below 0 counts as 0).
    float speed = 1;

    /// Loads a controller from the content root and starts its default state; false (with an
    /// error logged) if the file cannot be used, leaving the animator as it was.
    bool setController(const std::string& contentPath);
    /// Uses an already loaded controller: parameters back to their defaults, default state.
    void setController(std::shared_ptr<const AnimatorController> asset);
    /// The controller in use, or null.
    const AnimatorController* controllerAsset() const { return ctrl_.get(); }

    /// Number of parameters of the controller (0 without one).
    int parameterCount() const;
    /// The parameter at an index, in file order; out of range: an error logged and an entry
    /// with an empty name and kind Trigger (which mirroring code skips).
    const AnimatorParameter& parameter(int index) const;

    // Parameters by name. An unknown name, or one of another kind, logs a warning once per
    // name and changes nothing; getters then return false / 0.
    /// Sets a bool parameter.
    void setBool(std::string_view name, bool value);
    /// A bool parameter's value (a trigger reads as whether it is set).
    bool getBool(std::string_view name) const;
    /// Sets an int parameter.
    void setInteger(std::string_view name, int value);
    /// An int parameter's value.
    int getInteger(std::string_view name) const;
    /// Sets a float parameter.
    void setFloat(std::string_view name, float value);
    /// A float parameter's value.
    float getFloat(std::string_view name) const;
    /// Sets a trigger; it stays set until a transition that tests it is taken.
    void setTrigger(std::string_view name);
    /// Clears a trigger.
    void resetTrigger(std::string_view name);

    /// Starts a state at once from its beginning (normalised time 0), even if it is current;
    /// false with a warning (once per name) for an unknown state.
    bool play(std::string_view stateName);
    /// Name of the current state ("" without a controller).
    const std::string& currentStateName() const;
    /// Playhead of the current state in passes of its clip: 0 at the start, 1 after one pass
    /// (looping states go on counting; others stop at 1).
    float normalizedTime() const;
    /// Index of the frame being shown within the current clip.
    int currentFrame() const;
    /// Key of the sprite set being shown (0 for a clip with a single list of frames).
    int currentSpriteSet() const;

    /// One update with a scaled frame time (called by AnimationSystem).
    void update(float deltaTime);
    /// Asks the processor for what the next update reads first (the walk does it a few
    /// animators ahead, so their memory arrives while others are updated).
    void prefetch() const { __builtin_prefetch(&state_); }
    /// The same for the sprite renderer it writes to (once prefetch() has had time to land).
    void prefetchRenderer() const;

    void onCreated() override;
    void onEnable() override;
    void onDestroyed() override;

  private:
    struct Value {
        bool b = false;  // bools and triggers
        int i = 0;
        float f = 0;
    };

    int lookup(std::string_view name, AnimatorParameterKind kind, bool forWriting) const;
    bool firstWarning(std::string_view key) const;  // true the first time for a key
    void warn(const std::string& message) const;
    void enter(int state);
    bool advance(double clipSeconds, std::uint64_t generation);
    bool fire(const AnimationEvent& event);
    bool conditionsHold(const AnimatorTransition& t) const;
    void takeTransitions();
    const SpriteSet& currentSet() const;
    int frameAt() const;
    void applyFrame();
    SpriteRenderer* spriteRenderer();
    bool still(std::uint64_t generation) const;

    // What a frame's update reads, side by side after `speed`, so an animator with nothing to do
    // this frame touches little memory: the playhead, what the current state asks of the update
    // (copied from the controller when the state is entered), the frame being shown with the
    // playhead time up to which it certainly stays, and the renderer it goes to.
    int state_ = -1;  // -1 whenever there is no controller
    float stateSpeed_ = 1;
    double time_ = 0;  // clip seconds since the state started (clamped at the end when not looping)
    double frameUntil_ = 0;  // below this playhead time frame_ is the frame (0 after enter)
    const Sprite* frameSprite_ = nullptr;  // frame_'s sprite, for a clip with one set
    SpriteRenderer* renderer_ = nullptr;   // the object's first sprite renderer, once found
    std::uint64_t generation_ = 0;  // changes whenever a state is entered or the controller changes
    int frame_ = 0;
    int alphaParameter_ = -1;  // the controller's
    bool loop_ = true;
    bool hasEvents_ = false;
    bool mayTransition_ = false;  // the state or "any state" has transitions
    bool endReached_ = false;

    std::uint64_t rendererLookedUp_ = 0;  // the graph version a missing renderer was sought at
    std::shared_ptr<const AnimatorController> ctrl_;
    std::vector<Value> values_;
    bool registered_ = false;
    mutable std::vector<std::string> warned_;  // keys already warned about
    mutable const AnimationClip* lastInexactClip_ = nullptr;
    mutable float lastInexactValue_ = 0;
};

}  // namespace engine
