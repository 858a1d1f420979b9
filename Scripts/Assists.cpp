/*
 * Reads the player's options from the settings store afresh on each call and turns them into
 * values the game can use directly. Nothing is cached, so a changed option counts from the next
 * call, and without a store the answers are those of the plain game.
 */
#include "Assists.h"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.h"
#include "engine/settings/settings_store.h"

int Assists::speedPercent(engine::Runtime& rt) {
    const auto* settings = rt.service<engine::SettingsStore>();
    if (!settings) return kSpeeds[0];
    const double chosen = settings->getNumber(kSpeedOption, kSpeeds[0]);
    // A hand-edited value snaps to the nearest speed offered.
    int best = kSpeeds[0];
    // The strict comparison keeps the faster speed on a tie: 85 is 5 away from both 90 and 80 and
    // gives 90.
    for (int s : kSpeeds)
        if (std::fabs(chosen - s) < std::fabs(chosen - best)) best = s;
    return best;
}

float Assists::timeScale(engine::Runtime& rt) {
    return static_cast<float>(speedPercent(rt)) / 100.0f;
}

int Assists::extraAirJumps(engine::Runtime& rt) {
    const auto* settings = rt.service<engine::SettingsStore>();
    if (!settings) return 0;
    const double n = settings->getNumber(kAirJumpsOption, 0);
    // Clamping comes first so that lround gets a value in range: 7 gives 3, and 1.5 rounds to 2.
    return static_cast<int>(std::lround(std::clamp(n, 0.0, double{kMaxAirJumps})));
}

bool Assists::invincible(engine::Runtime& rt) {
    const auto* settings = rt.service<engine::SettingsStore>();
    return settings && settings->getBool(kInvincibleOption, false);
}

// The timer is left out because it makes nothing easier.
bool Assists::anyOn(engine::Runtime& rt) {
    return speedPercent(rt) != kSpeeds[0] || extraAirJumps(rt) > 0 || invincible(rt);
}

bool Assists::timerShown(engine::Runtime& rt) {
    const auto* settings = rt.service<engine::SettingsStore>();
    return settings && settings->getBool(kTimerOption, false);
}
