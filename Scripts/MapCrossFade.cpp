/*
 * Fades two sets of tilemaps against each other as a coroutine that sets both alphas, waits, and
 * repeats until the outgoing alpha is no longer above 0.
 */
#include "MapCrossFade.h"

#include "GlobalParam.h"
#include "engine/render/tilemap.h"

namespace {
void applyAlpha(const std::vector<engine::Transform*>& tilemaps, float alpha) {
    for (engine::Transform* t : tilemaps) {
        if (auto* tilemap = t->gameObject().getComponent<engine::Tilemap>()) {
            engine::Color c = tilemap->color;
            c.a = alpha;
            tilemap->color = c;
        }
    }
}
}  // namespace

engine::Task MapCrossFade::Play(engine::GameObject* fromObj, engine::GameObject* toObj,
                                std::vector<engine::Transform*> fromTilemaps,
                                std::vector<engine::Transform*> toTilemaps) {
    const float deltaAlpha = GlobalParam::transformAnimDeltaAlpha;
    const float deltaTime = GlobalParam::transformAnimDeltaTime;
    float alphaFrom = 1.0f;
    float alphaTo = 0.0f;
    // No wait lies between this and the first applyAlpha, so the incoming map's tilemaps already
    // have their first faded alpha when the task first pauses.
    toObj->setActive(true);
    // Single precision on purpose: 25 steps, ending near -1.8e-7 and 1.0000001.
    while (alphaFrom > 0.0f) {
        alphaFrom -= deltaAlpha;
        alphaTo += deltaAlpha;
        applyAlpha(fromTilemaps, alphaFrom);
        applyAlpha(toTilemaps, alphaTo);
        co_await engine::WaitSeconds{deltaTime};
    }
    // The last step is followed by a wait too, so this comes one interval after it.
    fromObj->setActive(false);
}
