/*
 * Steps five choices (language, timer, speed, air jumps, invincibility) and shows each in a
 * caption. A button's method works out the next value from the one now in force, writes it to the
 * settings store and calls refresh, which reads everything back; no choice is held in the
 * component itself. The language also goes to the string table, whose version number tells onFrame
 * when the captions are out of date.
 */
#include "Menu/GameOptions.h"

#include <algorithm>

#include "Assists.h"
#include "Menu/OnOffText.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/string_table.h"
#include "engine/ui/text.h"

namespace {
engine::Registration<GameOptions> gameOptionsRegistration(
    "GameOptions", "The options page of the language, the speedrun timer and the assists",
    [](auto& t) {
        t.field("languageLabel", &GameOptions::languageLabel, "caption of the language")
            .field("timerLabel", &GameOptions::timerLabel, "caption of the timer switch")
            .field("speedLabel", &GameOptions::speedLabel, "caption of the game speed")
            .field("airJumpsLabel", &GameOptions::airJumpsLabel, "caption of the air jumps")
            .field("invincibleLabel", &GameOptions::invincibleLabel,
                   "caption of the invincibility switch");
        t.op("NextLanguage", &GameOptions::NextLanguage)
            .op("ToggleTimer", &GameOptions::ToggleTimer)
            .op("NextSpeed", &GameOptions::NextSpeed)
            .op("NextAirJumps", &GameOptions::NextAirJumps)
            .op("ToggleInvincible", &GameOptions::ToggleInvincible);
    });
}  // namespace

void GameOptions::NextLanguage() {
    auto* strings = runtime().service<engine::StringTable>();
    // The empty check also guards the step below: with no languages the remainder would divide by
    // zero and there would be no first entry to take.
    if (!strings || strings->languages().empty()) return;
    const auto& all = strings->languages();
    auto it = std::find(all.begin(), all.end(), strings->language());
    // Wraps at the end: with three languages and the last one current, (2 + 1) % 3 gives 0. A
    // current language that is not in the list starts again at the first.
    const std::size_t next = it == all.end() ? 0 : (it - all.begin() + 1) % all.size();
    strings->setLanguage(all[next]);
    if (auto* settings = runtime().service<engine::SettingsStore>())
        settings->setString(engine::SettingsStore::kLanguage, all[next]);
    refresh();
}

void GameOptions::ToggleTimer() {
    if (auto* settings = runtime().service<engine::SettingsStore>())
        settings->setBool(Assists::kTimerOption, !Assists::timerShown(runtime()));
    refresh();
}

void GameOptions::NextSpeed() {
    const auto& speeds = Assists::kSpeeds;
    auto it = std::find(speeds.begin(), speeds.end(), Assists::speedPercent(runtime()));
    // From the last speed, 50 at index 5 of six, (5 + 1) % 6 leads back to 100 at index 0. A speed
    // not in the list also goes to the first entry.
    const int next = speeds[it == speeds.end() ? 0 : (it - speeds.begin() + 1) % speeds.size()];
    if (auto* settings = runtime().service<engine::SettingsStore>())
        settings->setNumber(Assists::kSpeedOption, next);
    refresh();
}

void GameOptions::NextAirJumps() {
    // The divisor is one more than the maximum because zero jumps is a choice too: with a maximum
    // of 3, the values run 0, 1, 2, 3 and then (3 + 1) % 4 = 0.
    const int next = (Assists::extraAirJumps(runtime()) + 1) % (Assists::kMaxAirJumps + 1);
    if (auto* settings = runtime().service<engine::SettingsStore>())
        settings->setNumber(Assists::kAirJumpsOption, next);
    refresh();
}

void GameOptions::ToggleInvincible() {
    if (auto* settings = runtime().service<engine::SettingsStore>())
        settings->setBool(Assists::kInvincibleOption, !Assists::invincible(runtime()));
    refresh();
}

void GameOptions::onEnable() {
    refresh();
}

void GameOptions::onFrame() {
    // Another page may change the language: the captions follow it.
    const auto* strings = runtime().service<engine::StringTable>();
    // refresh stores the version it has shown, so a change rebuilds the captions once and not on
    // every frame.
    if (strings && strings->version() != shownVersion_) refresh();
}

void GameOptions::refresh() {
    using engine::StringTable;
    engine::Runtime& rt = runtime();
    const auto* strings = rt.service<StringTable>();
    shownVersion_ = strings ? strings->version() : 0;
    const std::string language = strings ? strings->languageName(strings->language()) : "English";
    if (languageLabel)
        languageLabel->setText(
            StringTable::formatOf(rt, "options.language", "Language: {0}", {language}));
    if (timerLabel)
        timerLabel->setText(StringTable::formatOf(rt, "options.timer", "Speedrun timer: {0}",
                                                  {onOff(rt, Assists::timerShown(rt))}));
    if (speedLabel)
        speedLabel->setText(StringTable::formatOf(rt, "options.speed", "Game speed: {0}%",
                                                  {std::to_string(Assists::speedPercent(rt))}));
    if (airJumpsLabel)
        airJumpsLabel->setText(StringTable::formatOf(rt, "options.airJumps", "Extra air jumps: {0}",
                                                     {std::to_string(Assists::extraAirJumps(rt))}));
    if (invincibleLabel)
        invincibleLabel->setText(StringTable::formatOf(
            rt, "options.invincible", "Invincibility: {0}", {onOff(rt, Assists::invincible(rt))}));
}
