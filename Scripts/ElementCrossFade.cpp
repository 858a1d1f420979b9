/*
 * Fades one sprite renderer out and another in, pausing after each step. Only the outgoing object
 * is switched on and off here; the incoming one must already be active to be seen.
 */
#include "ElementCrossFade.h"

#include "GlobalParam.h"
#include "engine/core/log.h"
#include "engine/render/sprite_renderer.h"

engine::Task ElementCrossFade::Play(engine::GameObject* fromObj, engine::GameObject* toObj) {
    const float deltaAlpha = GlobalParam::transformAnimDeltaAlpha;
    const float deltaTime = GlobalParam::transformAnimDeltaTime;
    auto* srFrom = fromObj->getComponent<engine::SpriteRenderer>();
    auto* srTo = toObj->getComponent<engine::SpriteRenderer>();
    if (!srFrom || !srTo) {
        engine::log::error("cross-fade of \"" + toObj->path() + "\": \"" +
                           (srFrom ? toObj : fromObj)->path() + "\" has no SpriteRenderer");
        co_return;
    }
    engine::Color colorFrom = srFrom->color;
    engine::Color colorTo = srTo->color;
    // Both alphas are set outright, so the fade starts from 1 and 0 whatever an earlier one left
    // behind.
    colorFrom.a = 1.0f;
    colorTo.a = 0.0f;
    fromObj->setActive(true);
    while (colorFrom.a > 0.0f) {
        colorFrom.a -= deltaAlpha;
        colorTo.a += deltaAlpha;
        srFrom->color = colorFrom;
        srTo->color = colorTo;
        co_await engine::WaitSeconds{deltaTime};
    }
    fromObj->setActive(false);
}
