// A circuit: a wire drawn as tilemaps, one object per ratio in each of two tables. While its
// gate's key lock holds it shows the disconnected wire and never conducts. Once the key lock
// is released its look comes from the connected table, and it conducts only at ratios 1, 2 and
// 4: there it connects (playing "12" each time it becomes connected) and releases the gate's
// circuit lock; at 8 and 16 it disconnects, silently, and the circuit lock holds again.
#pragma once

#include <cstdint>
#include <map>

#include "GameData.h"
#include "RatioTable.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/task.h"

namespace engine {
class Tilemap;
}
class MechanicalGate;

/// A tilemap per ratio: created holding the keys 16, 8, 4, 2 and 1, each with no tilemap.
using TilemapTable = RatioTable<engine::Tilemap*>;

class Circuit : public engine::Component {
  public:
    /// The sound played each time the circuit becomes connected.
    static constexpr const char* kConnectSound = "12";

    /// The wire per ratio while the gate's key lock holds; level data.
    TilemapTable disconnectedTilemaps;
    /// The wire per ratio once the key lock is released; level data.
    TilemapTable connectedTilemaps;
    /// The gate it drives; level data.
    MechanicalGate* mechanicalGate = nullptr;
    /// The last ratio for which it swapped tilemaps.
    int currentResolutionRatio = 0;
    /// The circuit is connected.
    bool hasConnect = false;

    /// Connects or disconnects for the last ratio it swapped tilemaps for.
    void CheckConnect();
    /// True when a level error keeps the circuit from doing anything.
    bool IsInert() const { return inert_; }

    void onCreated() override;
    void onDestroyed() override;

  private:
    void OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args);
    void Connect();
    void Disconnect();
    void PlayTransitionAnim(int curResolutionRatio, int prevResolutionRatio,
                            engine::GameObject* fromObj, engine::GameObject* toObj);
    engine::Task PlayTransitionAnim(engine::GameObject* fromObj, engine::GameObject* toObj);

    // The entries as objects, by ratio; an entry whose tilemap no longer exists is empty.
    using Entries = std::map<int, std::uint64_t>;
    engine::GameObject* entry(const Entries& entries, int ratio) const;
    void hideAll();
    static void setShown(engine::GameObject* object, bool shown);

    Entries disconnected_;
    Entries connected_;
    bool inert_ = false;
    engine::SubscriptionId subscription_ = 0;
};
