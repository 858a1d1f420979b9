// A level collectible: seen and taken only at ratio 16. The player standing on it at 16 takes
// it: it plays "14", is remembered for good under "LC" followed by its number, and goes. A
// collectible taken in an earlier visit removes itself on its first frame; the level chooser
// shows the taken ones.
#pragma once

#include <string>

#include "GameData.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {
class Animator;
class SpriteRenderer;
}  // namespace engine

class LevelCollection : public engine::Component {
  public:
    /// The sound of a collectible taken.
    static constexpr const char* kTakeSound = "14";
    /// The only ratio at which it is seen and taken.
    static constexpr int kShowRatio = 16;

    /// Its number, as text; level data. Its preference key is "LC" followed by it.
    std::string LevelCollectionNumber;
    /// Hint shown at ratio 16; replaced at creation by the child "Indicator".
    engine::GameObject* indicator = nullptr;
    /// Animates it, sprite included; found on its own object.
    engine::Animator* animator = nullptr;
    /// Its look; found on its own object.
    engine::SpriteRenderer* spriteRenderer = nullptr;

    /// The preference key that remembers it: "LC" + its number.
    std::string PreferenceKey() const { return "LC" + LevelCollectionNumber; }
    /// True when a level error keeps it from doing anything.
    bool IsInert() const { return inert_; }

    void onCreated() override;
    void onFirstFrame() override;
    void onTriggerStay(engine::Collider2D& other) override;
    void onDestroyed() override;

  private:
    void GetLevelCollection();
    void OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args);

    bool inert_ = false;
    bool taken_ = false;  // several physics steps of one frame may report the same touch
    engine::SubscriptionId subscription_ = 0;
};
