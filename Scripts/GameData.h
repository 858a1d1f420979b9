// The resolution state of the whole run: which ratio is shown, which ratios may be chosen now,
// and whether the game is paused. One plain object, created on first use and kept until the
// process ends; every level re-initialises it from its controller's first frame.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/event.h"

/// Told to every ratio listener; previous == current means "take this look at once".
struct ResolutionRatioChangedEventArgs {
    int PrevResolutionRatio = 0;
    int CurResolutionRatio = 0;
};

/// Told to every pause listener.
struct PauseStateChangedEventArgs {
    bool IsPause = false;
};

class GameData {
  public:
    /// The single instance of the game, created on first use and never replaced.
    static GameData& Instance();

    /// A fresh state: ratio 0, only 16 enabled, not paused. The game itself only ever uses
    /// Instance(); separate objects serve checks of the state on its own.
    GameData();
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

    /// The current ratio (0 while none is set).
    int GetResolutionRatio() const { return resolutionRatio; }
    /// Changes the ratio after its checks, sets the music stems and notifies.
    void SetResolutionRatio(int ratio);
    /// Rebuilds the enable table from the list, then sets the start ratio with a notification
    /// whose previous and current ratio are both the start ratio.
    void InitResolutonRatio(const std::vector<int>& avaliableResolutionRatios,
                            int startResolutionRatio);
    /// Enables a ratio, adding it to the table if it is not there.
    void ChangeResolutionRatioEnable(int ratio);
    /// Whether a ratio may be chosen now; a ratio outside the table reads as not enabled.
    bool GetResolutionRatioEnable(int ratio) const;
    /// The pause flag.
    bool GetIsPause() const { return isPause; }
    /// Changes the pause flag and notifies; the same value again does nothing.
    void SetIsPause(bool pause);

    /// The enable table in its visiting order (16, 8, 4, 2, 1).
    const std::vector<std::pair<int, bool>>& ResolutionRatioEnableTable() const {
        return resolutionRatioEnable;
    }

    /// The current ratio; most listeners read it directly.
    int resolutionRatio = 0;
    /// Raised after every accepted ratio change, with this object as sender.
    engine::Event<ResolutionRatioChangedEventArgs> ResolutionRatioChangedEvent;
    /// Raised after every change of the pause flag, with this object as sender.
    engine::Event<PauseStateChangedEventArgs> PauseStateChangedEvent;

  private:
    void OnResolutionRatioChanged(const ResolutionRatioChangedEventArgs& args);
    void OnPauseStateChanged(const PauseStateChangedEventArgs& args);
    void changeMusicByResolutionRation(const std::string& ratio);
    std::pair<int, bool>* entry(int ratio);
    const std::pair<int, bool>* entry(int ratio) const;

    // Kept in insertion order, which is the order InitResolutonRatio visits the keys.
    std::vector<std::pair<int, bool>> resolutionRatioEnable;
    bool isPause = false;
};
