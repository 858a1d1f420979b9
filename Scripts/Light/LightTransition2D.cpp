/*
 * Ties the shared transition rules to a 2D light. Each override hands the light's intensity by
 * reference to a common rule, so the new value lands on the light directly, and does nothing while
 * the pointer is null.
 */
#include "Light/LightTransition2D.h"

#include "engine/render/light.h"

namespace Tools {

static engine::Registration<LightTransition2D> reg(
    "LightTransition2D", "Steps a 2D light's intensity through a table of values", [](auto& t) {
        t.field("Light2D", &LightTransition2D::Light2D, "the 2D light whose intensity it drives");
        CommonLightTransition::describeCommon(t);
    });

bool LightTransition2D::InitComponents() {
    return Light2D != nullptr;
}

void LightTransition2D::TransitionTypeDeal() {
    if (Light2D) DealBeginValue(Light2D->intensity);
}

void LightTransition2D::UnLoopLightTransition() {
    if (Light2D) StepUnLoop(Light2D->intensity);
}

void LightTransition2D::LoopLightTransition() {
    if (Light2D) StepLoop(Light2D->intensity);
}

}  // namespace Tools
