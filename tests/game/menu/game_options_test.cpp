// The options page of the language, the speedrun timer and the assists: each choice steps on,
// relabels at once, reaches what it changes (every label's language, the game's speed when it
// runs again) and comes back in the next run of the game.
#include <gtest/gtest.h>

#include "Assists.h"
#include "Menu/OptionsMenu.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/string_table.h"
#include "engine/ui/text.h"
#include "game/menu/menu_world.h"

using menu_test::Game;
using menu_test::MenuWorld;

namespace {

constexpr const char* kGame = "OptionsMenu/Panel/Box/Game/";

std::string shown(MenuWorld& w, const std::string& path) {
    return w.at(path).getComponent<engine::Text>()->shownText();
}

void openGamePage(MenuWorld& w) {
    w.tap("Escape");
    w.click("PauseMenu/Panel/Box/Options");
    w.click("OptionsMenu/Panel/Box/General/GameButton");
    w.frames(1);
}

TEST(GameOptions, TheLanguageRelabelsEveryTextAtOnceAndTheNextRunStartsInIt) {
    Game game;
    {
        auto w = game.run();
        w->start("MenuLevel");
        openGamePage(*w);
        EXPECT_TRUE(w->shown(std::string(kGame) + "Language"));
        EXPECT_EQ(shown(*w, std::string(kGame) + "Language/Label"), "Language: English");
        EXPECT_EQ(shown(*w, std::string(kGame) + "Title"), "Options");
        w->click(std::string(kGame) + "Language");
        w->frames(1);
        // The page, a label named by key and the labels the menus write all change together.
        EXPECT_EQ(shown(*w, std::string(kGame) + "Language/Label"), "语言：中文");
        EXPECT_EQ(shown(*w, std::string(kGame) + "Title"), "选项");
        EXPECT_EQ(shown(*w, std::string(kGame) + "Timer/Label"), "速通计时：关");
        w->click(std::string(kGame) + "Back");
        w->frames(1);
        EXPECT_EQ(shown(*w, "OptionsMenu/Panel/Box/General/Fullscreen/Label"), "全屏：关");
        EXPECT_EQ(shown(*w, "OptionsMenu/Panel/Box/General/ControlsButton/Label"), "按键设置");
        w->frames(1);
        EXPECT_FALSE(w->settings->isDirty());  // written
    }
    {
        auto w = game.run();
        EXPECT_EQ(w->rt->service<engine::StringTable>()->language(), "zh");
        w->start("MenuLevel");
        openGamePage(*w);
        EXPECT_EQ(shown(*w, std::string(kGame) + "Language/Label"), "语言：中文");
        w->click(std::string(kGame) + "Language");  // and round to English again
        EXPECT_EQ(shown(*w, std::string(kGame) + "Language/Label"), "Language: English");
        w->frames(1);
    }
}

TEST(GameOptions, AnUnknownSavedLanguageFallsBackToEnglish) {
    Game game;
    {
        auto w = game.run();
        w->settings->setString(engine::SettingsStore::kLanguage, "fr");
        w->frames(1);
    }
    auto w = game.run();
    EXPECT_EQ(w->rt->service<engine::StringTable>()->language(), "en");
}

TEST(GameOptions, AssistsStepThroughTheirChoicesAndTheGameRunsAtTheChosenSpeed) {
    Game game;
    {
        auto w = game.run();
        w->start("MenuLevel");
        openGamePage(*w);
        const std::string speed = std::string(kGame) + "Speed";
        EXPECT_EQ(shown(*w, speed + "/Label"), "Game speed: 100%");
        const char* expected[] = {"Game speed: 90%", "Game speed: 80%", "Game speed: 70%",
                                  "Game speed: 60%", "Game speed: 50%", "Game speed: 100%",
                                  "Game speed: 90%", "Game speed: 80%"};
        for (const char* caption : expected) {
            w->click(speed);
            EXPECT_EQ(shown(*w, speed + "/Label"), caption);
        }
        for (int i = 0; i < 5; ++i) w->click(std::string(kGame) + "AirJumps");  // 0 1 2 3 0 1
        EXPECT_EQ(shown(*w, std::string(kGame) + "AirJumps/Label"), "Extra air jumps: 1");
        w->click(std::string(kGame) + "Invincible");
        EXPECT_EQ(shown(*w, std::string(kGame) + "Invincible/Label"), "Invincibility: On");
        EXPECT_EQ(w->timeScale(), 0.0f);  // still paused
        w->tap("Escape");                 // back to the general page
        w->tap("Escape");                 // out of the options
        w->tap("Escape");                 // and the pause menu: the game runs at 80 %
        EXPECT_FALSE(w->options().isOpen());
        EXPECT_FLOAT_EQ(w->timeScale(), 0.8f);
        EXPECT_TRUE(Assists::anyOn(*w->rt));
        w->frames(1);
    }
    auto w = game.run();
    EXPECT_EQ(Assists::speedPercent(*w->rt), 80);
    EXPECT_EQ(Assists::extraAirJumps(*w->rt), 1);
    EXPECT_TRUE(Assists::invincible(*w->rt));
    w->start("MenuLevel");  // a level starts at the chosen speed
    EXPECT_FLOAT_EQ(w->timeScale(), 0.8f);
}

TEST(GameOptions, HandEditedAssistValuesSnapToWhatIsOffered) {
    Game game;
    auto w = game.run();
    const std::tuple<double, int, double, int> cases[] = {
        {77, 80, 7, 3}, {10, 50, -2, 0}, {1000, 100, 1.4, 1}, {94, 90, 2.6, 3}};
    for (auto [speed, snapped, jumps, jumpsSnapped] : cases) {
        w->settings->setNumber(Assists::kSpeedOption, speed);
        w->settings->setNumber(Assists::kAirJumpsOption, jumps);
        EXPECT_EQ(Assists::speedPercent(*w->rt), snapped) << speed;
        EXPECT_EQ(Assists::extraAirJumps(*w->rt), jumpsSnapped) << jumps;
    }
}

}  // namespace
