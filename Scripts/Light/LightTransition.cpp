/*
 * Ties the shared transition rules to a scene light. Each override passes the light's intensity by
 * reference to a common rule that works on it in place, and checks the pointer first, so a step
 * without a light does nothing.
 */
#include "Light/LightTransition.h"

#include "engine/core/log.h"
#include "engine/render/light.h"

namespace Tools {

static engine::Registration<LightTransition> lightTransitionRegistration(
    "LightTransition", "Steps a scene light's intensity through a table of values", [](auto& t) {
        t.field("Light", &LightTransition::Light, "the scene light whose intensity it drives");
        // Registered through the concrete type, because describeCommon casts the base's member
        // pointers to this class.
        CommonLightTransition::describeCommon(t);
        t.op("ComponentLog", &LightTransition::ComponentLog);
    });

bool LightTransition::InitComponents() {
    return Light != nullptr;
}

void LightTransition::TransitionTypeDeal() {
    if (Light) DealBeginValue(Light->intensity);
}

void LightTransition::UnLoopLightTransition() {
    if (Light) StepUnLoop(Light->intensity);
}

void LightTransition::LoopLightTransition() {
    if (Light) StepLoop(Light->intensity);
}

void LightTransition::ComponentLog() {
    if (!Light) {
        if (!isLightLog) engine::log::warning(kMissingLight);
        isLightLog = true;
    } else {
        isLightLog = false;
    }
}

}  // namespace Tools
