// The level's owner of the ratio maps: one complete map per ratio, the children
// "Tilemaps_<ratio>x" of the scene object "SceneMaps". It narrows the level's ratios to the
// unlocked ones, starts the level at its start ratio, and on every ratio change switches the
// maps' colliders at once while their pictures cross-fade. It also pauses the level and
// unlocks a ratio when a pickup is taken.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "GameData.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/task.h"

class GameController : public engine::Component {
  public:
    /// The controller of the current level (the most recently created one).
    static GameController* Instance();

    /// The ratios this level offers; narrowed to the unlocked ones when created.
    std::vector<int> avaliableResolutionRatios;
    /// The ratio shown when the level starts.
    int startResolutionRatio = 0;
    /// Ratio map name to the ratio map, in child order; filled on the first frame.
    std::vector<std::pair<std::string, engine::GameObject*>> name2Tilemap;
    /// Ratio map to the transforms of its tilemaps, in hierarchy order; filled on the first frame.
    std::map<engine::GameObject*, std::vector<engine::Transform*>> tilemap2Children;

    /// Pauses or resumes: the pause notification first, then the time scale (0 or 1).
    void SetPause(bool enable);
    /// Unlocks a ratio in the running level and shows it at once.
    void addResolution(int ratio);

    void onCreated() override;
    void onFirstFrame() override;
    void onDestroyed() override;
    ~GameController() override;

  private:
    static std::string GetMapTilemapName(int id);
    engine::GameObject* map(const std::string& name) const;
    void OnResolutionRatioChanged(void* sender, const ResolutionRatioChangedEventArgs& args);
    engine::Task PlayTransitionAnim(engine::GameObject* fromObj, engine::GameObject* toObj);
    void initSelector();
    static void setCollidersEnabled(const std::vector<engine::Transform*>& tilemaps, bool enabled);

    engine::SubscriptionId subscription_ = 0;
};
