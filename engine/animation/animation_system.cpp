#include "engine/animation/animation_system.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/core/runtime.h"

namespace engine {

AnimationSystem& AnimationSystem::install(Runtime& runtime) {
    if (auto* existing = runtime.service<AnimationSystem>()) return *existing;
    return runtime.addService(std::make_unique<AnimationSystem>(runtime));
}

void AnimationSystem::onLateFrame() {
    const float dt = runtime_.time().deltaTime();
    walking_ = true;
    // By index: an animation event may create animators (appended, updated this frame too)
    // or destroy them (their slots become null).
    for (std::size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i];
        if (a && a->isActiveAndEnabled()) a->update(dt);
    }
    walking_ = false;
    if (holes_) {
        std::erase(animators_, nullptr);
        holes_ = false;
    }
}

void AnimationSystem::add(Animator* animator) {
    if (std::find(animators_.begin(), animators_.end(), animator) == animators_.end())
        animators_.push_back(animator);
}

void AnimationSystem::remove(Animator* animator) {
    auto it = std::find(animators_.begin(), animators_.end(), animator);
    if (it == animators_.end()) return;
    if (walking_) {
        *it = nullptr;
        holes_ = true;
    } else {
        animators_.erase(it);
    }
}

int AnimationSystem::animatorCount() const {
    return static_cast<int>(std::count_if(animators_.begin(), animators_.end(),
                                          [](Animator* a) { return a != nullptr; }));
}

}  // namespace engine
