// One world's page of the level chooser: its levels' best times under their tiles and a line
// that sums the world up (levels open, shards taken). The tiles themselves are shown by
// ChooseLevel; this page only reads the progress.
//
// Best times are preferences written when a level is finished: "BT" + n holds the best in-game
// time of level n in whole milliseconds, "BTA" + n is 1 when that time was set with assists on.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {
class Text;
}

class WorldPage : public engine::Component {
  public:
    /// The world's place in the chooser, from 1.
    int number = 1;
    /// The world's name as written in the worlds file (shown where the strings table lacks
    /// "world." + theme).
    std::string worldName;
    /// The world's look; its name's string is "world." + theme.
    std::string theme;
    /// The page's title: "World n: name".
    engine::Text* title = nullptr;
    /// The levels on this page, by number, in tile order.
    std::vector<int> levels;
    /// The line under the tiles: levels open and shards taken.
    engine::Text* summary = nullptr;
    /// One label per level (same order): its best time.
    std::vector<engine::Text*> times;

    /// Levels of this page that are open and in the build list.
    int OpenCount() const;
    /// Levels of this page whose shard is taken.
    int TakenCount() const;
    /// Fills the labels from the preferences.
    void Refresh();

    /// A best time in milliseconds as the chooser shows it: m:ss.cc (hundredths cut, not
    /// rounded, so a shown time is never better than the one run).
    static std::string FormatTime(int milliseconds);
    /// The mark after a time set with assists on.
    static constexpr const char* kAssistMark = "*";

    void onEnable() override;

  private:
    bool reachable(int level) const;
};
