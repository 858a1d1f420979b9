// The assists a player may turn on to make the game easier — a slower game speed, extra jumps
// in the air, invincibility — and the speedrun timer, all kept in the settings file and
// applied by the parts they change (the game controller's time scale, the jump state, the
// player's hit). A best time set while any assist is on is marked as such.
#pragma once

#include <array>

namespace engine {
class Runtime;
}

class Assists {
  public:
    /// Settings file options (engine::SettingsStore).
    static constexpr const char* kSpeedOption = "assistSpeed";  // percent of the normal speed
    static constexpr const char* kAirJumpsOption = "assistAirJumps";
    static constexpr const char* kInvincibleOption = "assistInvincible";
    static constexpr const char* kTimerOption = "speedrunTimer";

    /// The game speeds offered, percent, the normal one first.
    static constexpr std::array<int, 6> kSpeeds = {100, 90, 80, 70, 60, 50};
    /// The most extra jumps in the air the option offers.
    static constexpr int kMaxAirJumps = 3;

    /// The chosen game speed, percent (one of kSpeeds; 100 without settings).
    static int speedPercent(engine::Runtime& rt);
    /// The time scale of the running game.
    static float timeScale(engine::Runtime& rt);
    /// Jumps in the air beyond the player's own (0 to kMaxAirJumps).
    static int extraAirJumps(engine::Runtime& rt);
    /// Whether hazards leave the player unhurt.
    static bool invincible(engine::Runtime& rt);
    /// Whether any assist is on (a best time set now is marked).
    static bool anyOn(engine::Runtime& rt);
    /// Whether the speedrun timer is shown.
    static bool timerShown(engine::Runtime& rt);
};
