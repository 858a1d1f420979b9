// The speedrun timer: in-game time that stands still in a pause and during a wipe, the level's
// clock carried over a restart, the whole game's clock from level 1, best times written when
// the exit is reached ("BT" + level in whole milliseconds, "BTA" + level for assists), and
// the label that shows them only while the option is on.
#include <gtest/gtest.h>

#include "Assists.h"
#include "Exit.h"
#include "SceneTransitionShower.h"
#include "SpeedrunTimer.h"
#include "engine/physics/collision.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/string_table.h"
#include "engine/ui/text.h"
#include "game/flow/flow_world.h"

namespace {

struct TimerWorld : flow_test::FlowWorld {
    TimerWorld() {
        settings = &rt.addService(std::make_unique<engine::SettingsStore>(""));
        scene("Level3", std::string("[") + flow_test::kCapturer + "]");
        buildList({"Level3", "Level4"});
        start("Level3");
        wipe = rt.createObject("Wipe");
        add<SceneTransitionShower>(*wipe, "SceneTransitionShower");
        frames(1);  // the wipe's first frame hides it until a switch plays it
    }
    /// A timer for a level, with its label, after its first frame.
    SpeedrunTimer* timer(int level) {
        engine::GameObject* o = rt.createObject("SpeedrunTimer");
        auto* label = add<engine::Text>(*rt.createObject("Times", o), "Text");
        auto* t = add<SpeedrunTimer>(*o, "SpeedrunTimer");
        t->label = label;
        t->level = level;
        frames(1);
        return t;
    }
    void remove(SpeedrunTimer* t) {
        rt.destroyNow(&t->gameObject());
        frames(1);
    }
    int pref(const std::string& key) { return rt.prefs().getInt(key, -1); }

    engine::SettingsStore* settings = nullptr;
    engine::GameObject* wipe = nullptr;
};

TEST(SpeedrunTimer, CountsInGameTimeThatStopsInAPauseAndDuringAWipe) {
    TimerWorld w;
    SpeedrunTimer* t = w.timer(3);
    const double start = t->levelSeconds();
    w.frames(60);
    EXPECT_NEAR(t->levelSeconds() - start, 1.0, 1e-6);
    w.rt.time().setTimeScale(0);  // the pause
    w.frames(30);
    EXPECT_NEAR(t->levelSeconds() - start, 1.0, 1e-6);
    w.rt.time().setTimeScale(0.5f);  // a slower game speed counts game time
    w.frames(60);
    EXPECT_NEAR(t->levelSeconds() - start, 1.5, 1e-6);
    w.rt.time().setTimeScale(1);
    w.wipe->setActive(true);  // a scene wipe runs
    w.frames(30);
    w.wipe->setActive(false);
    EXPECT_NEAR(t->levelSeconds() - start, 1.5, 1e-6);
    EXPECT_NEAR(t->gameSeconds(), t->levelSeconds(), 1e-6);  // nothing before this level
}

TEST(SpeedrunTimer, TheExitWritesTheBestTimeOnlyWhenItIsBetterAndMarksAssists) {
    struct Attempt {
        int frames;
        bool assist;
        int best;  // milliseconds kept after the attempt
        int assisted;
    };
    const Attempt attempts[] = {
        {120, false, 2000, 0},  // the first time is the best
        {180, false, 2000, 0},  // slower: the best stands
        {60, true, 1000, 1},    // faster with an assist: kept, and marked
        {60, false, 1000, 0},   // as fast without: the unassisted one wins the tie
        {90, false, 1000, 0},
    };
    TimerWorld w;
    for (const Attempt& a : attempts) {
        w.settings->setBool(Assists::kInvincibleOption, a.assist);
        SpeedrunTimer* t = w.timer(3);
        w.frames(a.frames - 1);  // the timer's first frame counted one
        t->Finish();
        w.frames(30);  // a finished clock stands
        EXPECT_EQ(w.pref("BT3"), a.best) << a.frames;
        EXPECT_EQ(w.pref("BTA3"), a.assisted) << a.frames;
        EXPECT_NEAR(t->levelSeconds(), a.frames / 60.0, 1e-3);
        w.remove(t);
    }
    EXPECT_FALSE(w.rt.prefs().hasKey("BT4"));
}

TEST(SpeedrunTimer, ARestartCarriesTheLevelsClockAndLevelOneStartsTheGamesClock) {
    TimerWorld w;
    SpeedrunTimer* first = w.timer(1);
    w.frames(59);
    w.remove(first);  // died: the level loads again
    SpeedrunTimer* again = w.timer(1);
    EXPECT_NEAR(again->levelSeconds(), 61 / 60.0, 1e-3);  // one more frame since
    w.frames(59);
    again->Finish();
    EXPECT_EQ(w.pref("BT1"), 2000);
    w.remove(again);
    // The next level starts its own clock; the game's goes on.
    SpeedrunTimer* next = w.timer(2);
    EXPECT_NEAR(next->levelSeconds(), 1 / 60.0, 1e-3);
    EXPECT_NEAR(next->gameSeconds(), 2.0 + 1 / 60.0, 1e-3);
    w.remove(next);
    // A fresh run of level 1 starts the game's clock again.
    SpeedrunTimer* fresh = w.timer(1);
    EXPECT_NEAR(fresh->gameSeconds(), 1 / 60.0, 1e-3);
}

TEST(SpeedrunTimer, TheLabelShowsOnlyWhileTheOptionIsOnInTheCurrentLanguage) {
    TimerWorld w;
    auto& strings = w.rt.addService(std::make_unique<engine::StringTable>());
    std::string error;
    ASSERT_TRUE(strings.loadJson(engine::Json::parse(R"json({"format": 1,
        "languages": {"en": "English", "zh": "中文"}, "default": "en", "strings": {
          "timer.level": {"en": "Level {0}", "zh": "本关 {0}"},
          "timer.game": {"en": "Game {0}", "zh": "全程 {0}"},
          "timer.assisted": {"en": "(assists)", "zh": "（辅助）"}}})json"),
                                 "text/strings.json", error))
        << error;
    SpeedrunTimer* t = w.timer(3);
    engine::GameObject& label = t->label->gameObject();
    EXPECT_FALSE(label.activeSelf());
    w.settings->setBool(Assists::kTimerOption, true);
    w.frames(59);
    EXPECT_TRUE(label.activeSelf());
    EXPECT_EQ(t->label->text, "Level 0:01.000\nGame 0:01.000");
    w.rt.time().setTimeScale(0);
    strings.setLanguage("zh");
    w.settings->setNumber(Assists::kSpeedOption, 70);
    w.frames(1);  // paused, yet the label follows the language and the assist at once
    EXPECT_EQ(t->label->text, "本关 0:01.000\n全程 0:01.000 （辅助）");
    w.settings->setBool(Assists::kTimerOption, false);
    w.frames(1);
    EXPECT_FALSE(label.activeSelf());
}

TEST(SpeedrunTimer, TimesReadAsMinutesSecondsAndMilliseconds) {
    const std::pair<double, const char*> cases[] = {
        {0, "0:00.000"},          {1.0005, "0:01.001"},    {61.25, "1:01.250"},
        {3599.9994, "59:59.999"}, {3723.5, "1:02:03.500"}, {-3, "0:00.000"},
    };
    for (auto [seconds, text] : cases) EXPECT_EQ(SpeedrunTimer::formatTime(seconds), text);
}

TEST(SpeedrunTimer, ReachingTheExitFinishesTheLevelsClock) {
    TimerWorld w;
    SpeedrunTimer* t = w.timer(3);
    engine::GameObject* player = w.rt.createObject("Player");
    player->tag = "Player";
    auto* exit = w.add<Exit>(*w.rt.createObject("Exit"), "Exit");
    exit->sceneName = "4";
    w.frames(29);  // half a second with the timer's first frame
    engine::Collision2D touch;
    touch.gameObject = player;
    exit->onCollisionEnter(touch);
    EXPECT_TRUE(t->finished());
    EXPECT_EQ(w.pref("BT3"), 500);
    EXPECT_EQ(w.pref("BTA3"), 0);
}

}  // namespace
