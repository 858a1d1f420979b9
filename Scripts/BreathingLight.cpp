/*
 * Walks the bloom's intensity by kStep per frame towards a drawn bound and turns round there.
 * toEnd and toStart request a draw, which the next frame carries out, so a bound stays fixed while
 * it is approached. Both start true, so the first frame has both bounds.
 */
#include "BreathingLight.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/render/bloom.h"

static engine::Registration<BreathingLight> breathingLightRegistration(
    "BreathingLight", "Makes the bloom rise and sink between random peaks and troughs",
    [](auto& t) {
        t.field("maxIntensity", &BreathingLight::maxIntensity, "upper bound of the peaks");
        t.field("minIntensity", &BreathingLight::minIntensity, "lower bound of the troughs");
    });

void BreathingLight::onFirstFrame() {
    bloom = gameObject().getComponent<engine::BloomVolume>();
    if (!bloom)
        engine::log::error("BreathingLight on \"" + gameObject().path() +
                           "\": the object has no BloomVolume; nothing breathes");
}

void BreathingLight::onFrame() {
    if (!bloom) return;
    engine::Random& random = runtime().random();
    // Both draws are closed ranges; the trough's first bound is often the larger one.
    if (toEnd) {
        // With minIntensity 0 and maxIntensity 4, peaks fall in 2 to 4 and troughs in 0 to 0.5.
        endIntensity = random.range((minIntensity + maxIntensity) * 0.5f, maxIntensity);
        toEnd = false;
    }
    if (toStart) {
        startIntensity = random.range(minIntensity, (minIntensity + maxIntensity) * 0.125f);
        toStart = false;
    }
    if (isGrowing) {
        if (bloom->intensity < endIntensity) {
            bloom->intensity += kStep;
        } else {
            // The turning frame leaves the intensity as it is; the descent begins one frame later.
            isGrowing = false;
            toEnd = true;
        }
    } else {
        if (bloom->intensity > startIntensity) {
            bloom->intensity -= kStep;
        } else {
            toStart = true;
            isGrowing = true;
        }
    }
}
