// The speedrun timer of a level. It counts in-game time: scaled time, so it stands still
// while the game is paused (and runs at the chosen game speed), and it also stops while a
// scene wipe shows. It keeps the time of the level (across deaths and restarts, until the
// exit is reached) and of the whole game (from the start of level 1), and shows both in its
// label when the player turned the timer on in the options.
//
// Reaching the exit stops it and keeps the level's best time in the preferences (the level
// chooser reads them): "BT" + level number = the best in-game time of that level in whole
// milliseconds, "BTA" + level number = 1 when that best was set with an assist on, else 0.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/object.h"

namespace engine {
class Text;
}

class SpeedrunTimer : public engine::Component {
  public:
    /// Preference keys of the best times: prefix + level number.
    static constexpr const char* kBestTimePrefix = "BT";
    static constexpr const char* kBestAssistedPrefix = "BTA";
    /// Preference keys of the clock carried from one load of a level to the next.
    static constexpr const char* kRunLevelKey = "RunLevel";        // level whose clock runs
    static constexpr const char* kRunLevelTimeKey = "RunLevelMs";  // its time so far
    static constexpr const char* kRunAssistedKey = "RunAssisted";  // an assist was on
    static constexpr const char* kRunGameTimeKey = "RunGameMs";    // the whole game's time

    /// Where the times are shown (hidden while the timer option is off).
    engine::Text* label = nullptr;
    /// The level number; 0 takes it from the scene's name ("Level7").
    int level = 0;

    /// Stops the clock at the exit and keeps the level's best time.
    void Finish();
    /// The level's in-game time so far, seconds.
    double levelSeconds() const;
    /// The whole game's in-game time so far, seconds.
    double gameSeconds() const;
    /// Whether Finish was called.
    bool finished() const { return finished_; }
    /// "m:ss.mmm" (hours in front when there are any).
    static std::string formatTime(double seconds);

    void onFirstFrame() override;
    void onFrame() override;
    void onDestroyed() override;

  private:
    bool wiping() const;
    void show();

    double earlierMs_ = 0;      // the level's time before this load
    double gameEarlierMs_ = 0;  // the game's time before this load
    double elapsed_ = 0;        // seconds counted in this load
    bool assisted_ = false;
    bool finished_ = false;
    bool started_ = false;
    std::uint64_t wipeObject_ = 0;
    long long shownMs_ = -1;
    std::uint64_t shownVersion_ = 0;
};
