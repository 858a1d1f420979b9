/*
 * Connects the level's ratio maps to the shared state in GameData. Creation subscribes to ratio
 * changes and filters the ratio list; the first frame collects and hides the maps, then
 * initialises GameData, whose notification comes back through the subscription and shows the start
 * map. Later changes and unlocks take the same way back into OnResolutionRatioChanged, so no other
 * method here picks the map to show. The order matters: the handler looks maps up in tables that
 * only the first frame fills.
 */
#include "GameController.h"

#include <algorithm>

#include "Assists.h"
#include "LevelExtent.h"
#include "MapCrossFade.h"
#include "UIDragClamp.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/physics/tilemap_collider.h"
#include "engine/render/tilemap.h"

namespace {
GameController* g_instance = nullptr;

engine::Registration<GameController> gameControllerRegistration(
    "GameController", "Owns the level's ratio maps: start ratio, map switching, pause, unlocks",
    [](auto& t) {
        t.field("avaliableResolutionRatios", &GameController::avaliableResolutionRatios,
                "1,2,4,8,16")
            .field("startResolutionRatio", &GameController::startResolutionRatio,
                   "the ratio shown when the level starts");
        t.op("SetPause", &GameController::SetPause)
            .op("addResolution", &GameController::addResolution);
    });
}  // namespace

GameController* GameController::Instance() {
    return g_instance;
}

GameController::~GameController() {
    // Cleared only while it still points here, so that a controller destroyed after the next
    // level's was created leaves the newer one in place.
    if (g_instance == this) g_instance = nullptr;
}

std::string GameController::GetMapTilemapName(int id) {
    return "Tilemaps_" + std::to_string(id) + "x";
}

// Returns null for a name not collected yet; onFirstFrame uses that to spot a second child with
// the same name.
engine::GameObject* GameController::map(const std::string& name) const {
    for (auto& [n, o] : name2Tilemap)
        if (n == name) return o;
    return nullptr;
}

void GameController::onCreated() {
    runtime().time().setTargetFrameRate(60);
    // Ratio 16 is always unlocked.
    runtime().prefs().setInt("16x", 1);
    runtime().prefs().save();
    g_instance = this;
    subscription_ = GameData::Instance().ResolutionRatioChangedEvent.subscribe(
        [this](void* sender, const ResolutionRatioChangedEventArgs& args) {
            OnResolutionRatioChanged(sender, args);
        });
    // A level that offers no ratio at all can never be shown: say so once, as it loads.
    if (std::none_of(avaliableResolutionRatios.begin(), avaliableResolutionRatios.end(),
                     [](int r) { return r == 1 || r == 2 || r == 4 || r == 8 || r == 16; }))
        engine::log::error("GameController on \"" + gameObject().path() + "\" in " +
                           gameObject().scene()->name() +
                           ": avaliableResolutionRatios offers no ratio (1, 2, 4, 8 or 16), so "
                           "the level cannot be shown");
    // Keep only the ratios the player has unlocked, in the level's order.
    for (std::size_t i = 0; i < avaliableResolutionRatios.size();) {
        const int ratio = avaliableResolutionRatios[i];
        // A key never stored reads as 0 and drops the ratio; 16 passes even on fresh prefs because
        // its key was written above.
        if (runtime().prefs().getInt(std::to_string(ratio) + "x", 0) == 1) {
            ++i;
            continue;
        }
        // The index stays put, since the next entry slides into this place. With 16 and 4
        // unlocked, {16, 8, 4} loses 8 at index 1, 4 moves there and is tested next, leaving {16,
        // 4}.
        avaliableResolutionRatios.erase(
            std::find(avaliableResolutionRatios.begin(), avaliableResolutionRatios.end(), ratio));
    }
}

void GameController::onFirstFrame() {
    engine::GameObject* maps = runtime().find("SceneMaps");
    if (!maps) {
        engine::log::error("GameController on \"" + gameObject().path() +
                           "\": the scene has no object \"SceneMaps\" with the ratio maps");
    } else {
        for (const auto& child : maps->children()) {
            engine::GameObject* m = child.get();
            if (map(m->name)) {
                engine::log::error("GameController: \"SceneMaps\" has two children named \"" +
                                   m->name + "\"; the first one is used");
                continue;
            }
            name2Tilemap.emplace_back(m->name, m);
            std::vector<engine::Transform*>& list = tilemap2Children[m];
            std::vector<engine::Tilemap*> tilemaps;
            // Collected before the map is hidden below, because inactive tilemaps are left out and
            // their colliders would then never be switched.
            m->getComponentsInChildren(tilemaps);  // active ones only, in hierarchy order
            for (engine::Tilemap* tm : tilemaps) list.push_back(&tm->transform());
            m->setActive(false);
        }
    }
    const LevelExtent extent = LevelExtent::Of(*gameObject().scene());
    for (engine::GameObject* far : extent.FarOutside(*gameObject().scene())) {
        engine::log::error(gameObject().scene()->name() + ": \"" + far->path() + "\" " +
                           extent.Explain(*far));
    }
    // GameData outlives the level, so a pause left over from the one before is lifted here.
    SetPause(false);
    GameData::Instance().InitResolutonRatio(avaliableResolutionRatios, startResolutionRatio);
    initSelector();
}

void GameController::onDestroyed() {
    GameData::Instance().ResolutionRatioChangedEvent.unsubscribe(subscription_);
    if (g_instance == this) g_instance = nullptr;
}

// Both callers initialise GameData first, so the selector starts with the enable table already
// rebuilt.
void GameController::initSelector() {
    if (UIDragClamp* selector = runtime().findObjectOfType<UIDragClamp>())
        selector->Init();
    else
        engine::log::error("GameController on \"" + gameObject().path() +
                           "\": the scene has no ratio selector (UIDragClamp)");
}

// The time scale is set even when the pause flag does not change, so SetPause(false) in a running
// level applies the current assist speed again.
void GameController::SetPause(bool enable) {
    GameData::Instance().SetIsPause(enable);
    // Running again means running at the game speed the assists chose.
    runtime().time().setTimeScale(enable ? 0.0f : Assists::timeScale(runtime()));
}

// Goes through a full initialisation, which resets the ratio to 0 first. Picking up 8 while 16 is
// shown therefore reports 8 to 8, not 16 to 8, and the map changes without a cross-fade.
void GameController::addResolution(int ratio) {
    avaliableResolutionRatios.push_back(ratio);
    GameData::Instance().InitResolutonRatio(avaliableResolutionRatios, ratio);
    initSelector();
}

void GameController::setCollidersEnabled(const std::vector<engine::Transform*>& tilemaps,
                                         bool enabled) {
    for (engine::Transform* t : tilemaps)
        if (auto* collider = t->gameObject().getComponent<engine::TilemapCollider2D>())
            collider->setEnabled(enabled);
}

void GameController::OnResolutionRatioChanged(void*, const ResolutionRatioChangedEventArgs& args) {
    const std::string curName = GetMapTilemapName(args.CurResolutionRatio);
    engine::GameObject* incoming = map(curName);
    if (args.PrevResolutionRatio == args.CurResolutionRatio) {
        // Take the look at once. After an unlock the map shown before would stay on and keep
        // colliding, so every other map is hidden: one map is active at rest.
        if (!incoming) {
            engine::log::error("GameController: the level has no ratio map \"" + curName + "\"");
            return;
        }
        for (auto& [name, m] : name2Tilemap)
            if (m != incoming) m->setActive(false);
        incoming->setActive(true);
        return;
    }
    const std::string prevName = GetMapTilemapName(args.PrevResolutionRatio);
    engine::GameObject* outgoing = map(prevName);
    if (!incoming) {
        engine::log::error("GameController: the level has no ratio map \"" + curName +
                           "\"; the map shown stays");
        return;
    }
    // A fade still under way is ended before the maps are reset. Going 16 to 8 and quickly on to 4
    // stops the first fade, hides all three maps and turns only 8 and 4 back on.
    stopAllTasks();
    for (auto& [name, m] : name2Tilemap) m->setActive(false);
    if (!outgoing) {
        engine::log::error("GameController: the level has no ratio map \"" + prevName +
                           "\"; the new map is shown without a cross-fade");
        incoming->setActive(true);
        // An earlier switch away from this map may have left its colliders disabled.
        setCollidersEnabled(tilemap2Children[incoming], true);
        return;
    }
    outgoing->setActive(true);
    incoming->setActive(true);
    // Collisions follow the new ratio in this very frame; only the pictures fade.
    setCollidersEnabled(tilemap2Children[outgoing], false);
    setCollidersEnabled(tilemap2Children[incoming], true);
    startTask(PlayTransitionAnim(outgoing, incoming));
}

engine::Task GameController::PlayTransitionAnim(engine::GameObject* fromObj,
                                                engine::GameObject* toObj) {
    return MapCrossFade::Play(fromObj, toObj, tilemap2Children[fromObj], tilemap2Children[toObj]);
}
