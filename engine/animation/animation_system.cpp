#include "engine/animation/animation_system.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/core/runtime.h"

namespace engine {

namespace {
// Slots between the animator being updated and the one whose memory is asked for: enough to
// cover a trip to main memory at a few dozen nanoseconds an update.
constexpr std::size_t kPrefetchAhead = 8;
}  // namespace

AnimationSystem& AnimationSystem::install(Runtime& runtime) {
    if (auto* existing = runtime.service<AnimationSystem>()) return *existing;
    return runtime.addService(std::make_unique<AnimationSystem>(runtime));
}

void AnimationSystem::noteRunning() {
    // Every change of an enabled flag, an active flag, a parent or a destruction changes the
    // graph version, so the flags hold until it moves.
    runningVersion_ = runtime_.graphVersion();
    for (Slot& s : animators_) s.running = s.animator && s.animator->isActiveAndEnabled();
}

void AnimationSystem::onLateFrame() {
    const float dt = runtime_.time().deltaTime();
    if (runningVersion_ != runtime_.graphVersion()) noteRunning();
    walking_ = true;
    // By index: an animation event may create animators (appended, updated this frame too)
    // or destroy them (their slots become null). Once an event has changed the graph, the
    // rest of the walk asks each animator again.
    for (std::size_t i = 0; i < animators_.size(); ++i) {
        // A large level has more animators than the caches hold once a frame has been drawn:
        // fetch the animators a few slots ahead, and their renderers a little later.
        if (i + kPrefetchAhead < animators_.size())
            if (Animator* ahead = animators_[i + kPrefetchAhead].animator) ahead->prefetch();
        if (i + kPrefetchAhead / 2 < animators_.size())
            if (Animator* ahead = animators_[i + kPrefetchAhead / 2].animator)
                ahead->prefetchRenderer();
        const Slot s = animators_[i];
        if (!s.animator) continue;
        const bool running = runningVersion_ == runtime_.graphVersion()
                                 ? s.running
                                 : s.animator->isActiveAndEnabled();
        if (running) s.animator->update(dt);
    }
    walking_ = false;
    if (holes_) {
        std::erase_if(animators_, [](const Slot& s) { return !s.animator; });
        holes_ = false;
    }
}

void AnimationSystem::add(Animator* animator) {
    for (const Slot& s : animators_)
        if (s.animator == animator) return;
    animators_.push_back({animator, false});
    runningVersion_ = 0;  // its flag is not known yet
}

void AnimationSystem::remove(Animator* animator) {
    auto it = std::find_if(animators_.begin(), animators_.end(),
                           [animator](const Slot& s) { return s.animator == animator; });
    if (it == animators_.end()) return;
    if (walking_) {
        it->animator = nullptr;
        holes_ = true;
    } else {
        animators_.erase(it);
    }
}

int AnimationSystem::animatorCount() const {
    return static_cast<int>(std::count_if(animators_.begin(), animators_.end(),
                                          [](const Slot& s) { return s.animator != nullptr; }));
}

}  // namespace engine
