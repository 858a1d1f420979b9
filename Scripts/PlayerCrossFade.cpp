/*
 * Fades one object out and the other in from a single coroutine, which writes both animators and
 * then sleeps until the next step. The step size and the wait are read once at the start, so later
 * changes to them do not affect a running fade.
 */
#include "PlayerCrossFade.h"

#include <algorithm>

#include "GlobalParam.h"
#include "engine/animation/animator.h"
#include "engine/core/log.h"

namespace {
// Copies the player's bool, int and float parameters to the ghost, by name.
void mirror(const engine::Animator& from, engine::Animator& to) {
    const int count = to.parameterCount();
    for (int i = 0; i < count; ++i) {
        // The index runs over the ghost's count but reads the player's list, so that list must be
        // at least as long.
        const engine::AnimatorParameter& p = from.parameter(i);
        if (p.name == "resolutionRatio") continue;
        switch (p.kind) {
            case engine::AnimatorParameterKind::Bool:
                to.setBool(p.name, from.getBool(p.name));
                break;
            case engine::AnimatorParameterKind::Int:
                to.setInteger(p.name, from.getInteger(p.name));
                break;
            case engine::AnimatorParameterKind::Float:
                to.setFloat(p.name, from.getFloat(p.name));
                break;
            case engine::AnimatorParameterKind::Trigger:
                break;
        }
    }
}
}  // namespace

engine::Task PlayerCrossFade::Play(engine::GameObject* fromObj, engine::GameObject* toObj) {
    const float deltaAlpha = GlobalParam::transformAnimDeltaAlpha;
    const float deltaTime = GlobalParam::transformAnimDeltaTime;
    auto* animatorFrom = fromObj->getComponent<engine::Animator>();
    auto* animatorTo = toObj->getComponent<engine::Animator>();
    if (!animatorFrom || !animatorTo) {
        // If both lack an Animator, only fromObj is named.
        engine::log::error("player cross-fade: \"" + (animatorFrom ? toObj : fromObj)->path() +
                           "\" has no Animator");
        co_return;
    }
    float alphaFrom = 1.0f;
    float alphaTo = 0.0f;
    while (alphaFrom > 0.0f) {
        // Only the incoming alpha is clamped. With a step of 0.3 this one goes 0.7, 0.4, 0.1, -0.2
        // and the other 0.3, 0.6, 0.9, 1. The step must be above 0 for the loop to end.
        alphaFrom -= deltaAlpha;
        alphaTo = std::min(alphaTo + deltaAlpha, 1.0f);
        // Must run before the alphas are written: "alpha" is a float parameter too, and mirroring
        // it afterwards would give the ghost the player's value.
        mirror(*animatorTo, *animatorFrom);
        animatorFrom->setFloat("alpha", alphaFrom);
        animatorTo->setFloat("alpha", alphaTo);
        co_await engine::WaitSeconds{deltaTime};
    }
}
