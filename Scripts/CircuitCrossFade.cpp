/*
 * Fades two tilemaps against each other in a coroutine that writes both colours, waits, and
 * repeats until the outgoing alpha is used up. Step and wait are read once, so a running fade
 * keeps its pace.
 */
#include "CircuitCrossFade.h"

#include "GlobalParam.h"
#include "engine/core/log.h"
#include "engine/render/tilemap.h"

engine::Task CircuitCrossFade::Play(engine::GameObject* fromObj, engine::GameObject* toObj) {
    const float deltaAlpha = GlobalParam::transformAnimDeltaAlpha;
    const float deltaTime = GlobalParam::transformAnimDeltaTime;
    auto* tilemapFrom = fromObj->getComponent<engine::Tilemap>();
    auto* tilemapTo = toObj->getComponent<engine::Tilemap>();
    // Checked before anything changes, so a failed fade leaves both objects as they were.
    if (!tilemapFrom || !tilemapTo) {
        engine::log::error("circuit cross-fade: \"" + (tilemapFrom ? toObj : fromObj)->path() +
                           "\" has no Tilemap");
        co_return;
    }
    engine::Color colorFrom = tilemapFrom->color;
    engine::Color colorTo = tilemapTo->color;
    colorFrom.a = 1.0f;
    colorTo.a = 0.0f;
    toObj->setActive(true);
    // A wait follows the last step too, before the old object is hidden.
    while (colorFrom.a > 0.0f) {
        colorFrom.a -= deltaAlpha;
        colorTo.a += deltaAlpha;
        tilemapFrom->color = colorFrom;
        tilemapTo->color = colorTo;
        co_await engine::WaitSeconds{deltaTime};
    }
    fromObj->setActive(false);
}
