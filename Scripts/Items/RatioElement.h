// What every ratio-variant level element shares. From creation to destruction it listens to
// the ratio; on a change it takes the look of the new ratio from a per-ratio sprite table,
// applies its own rules, and cross-fades: its ghost, the child "TransitionShower", shows the
// previous look at full strength and fades out while the element fades in. A change while a
// fade runs abandons that fade where it stands and starts the next one.
//
// A level error (no ghost, no player, a missing component or reference) is reported once, by
// one message naming the object and what is missing, and leaves the element inert: it ignores
// ratio changes and contacts instead of crashing. A ratio missing from a table is reported once
// per table and ratio and shows nothing, like an empty entry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GameData.h"
#include "RatioTable.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/task.h"
#include "engine/render/sprite.h"

namespace engine {
class SpriteRenderer;
}
class Player;

/// A look per ratio: created holding the keys 16, 8, 4, 2 and 1, each showing nothing.
using SpriteTable = RatioTable<std::shared_ptr<engine::Sprite>>;

class RatioElement : public engine::Component {
  public:
    /// The name of the ghost child.
    static constexpr const char* kGhostName = "TransitionShower";

    /// Its look; found on its own object.
    engine::SpriteRenderer* spriteRenderer = nullptr;
    /// The ghost; found as the child "TransitionShower".
    engine::GameObject* transitionShower = nullptr;

    /// True when a level error keeps the element from doing anything.
    bool IsInert() const { return inert_; }

    void onCreated() override;
    void onDestroyed() override;

  protected:
    /// A table and its field name, for messages.
    struct TableRef {
        const SpriteTable* table;
        const char* name;
    };

    /// Finds the element's own parts besides the renderer and the ghost (colliders, player,
    /// children, references), reporting each missing one through Missing().
    virtual void FindParts() {}
    /// The ratio change handler.
    virtual void OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args) = 0;
    /// The table that gives the look now.
    virtual TableRef TableInForce() = 0;

    /// Notes a part the element cannot do without and makes it inert; every missing part is
    /// named in one error once the parts are found.
    void Missing(const std::string& what);
    /// Reports a level error once per distinct message, without making the element inert.
    void ReportOnce(const std::string& message);
    /// The first Player of the scene (the one to hurt, or whose floaters to show).
    Player* FindPlayer();
    /// The current ratio of the resolution state.
    static int CurrentRatio() { return GameData::Instance().GetResolutionRatio(); }

    /// The sprite of a ratio in a table; a ratio missing from it is reported and shows nothing.
    /// Ratio 0 (no ratio set yet) keeps the sprite the element shows.
    void SetOwnSprite(TableRef table, int ratio);
    /// The start of the fade of the element pattern: nothing when cur equals prev; otherwise
    /// the running fade is abandoned, the ghost takes the look of prev from the table, and the
    /// ghost fades out while the element fades in.
    void StartFade(TableRef table, int cur, int prev);
    /// The element cross-fade from the ghost (fromObj) to the element (toObj).
    engine::Task TransitionAnim(engine::GameObject* fromObj, engine::GameObject* toObj);

  private:
    std::shared_ptr<engine::Sprite> spriteFor(TableRef table, int ratio);
    std::string kindName() const;

    bool inert_ = false;
    std::vector<std::string> missing_;
    engine::SubscriptionId subscription_ = 0;
    std::vector<std::string> reported_;
};
