// The pause menu of a level: the Pause action (Esc, P, a controller's Start) pauses through the
// level controller and resumes; the options open over it and close step by step; restart and
// back to the start menu leave at the normal time scale.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "game/menu/menu_world.h"

using menu_test::Game;
using menu_test::MenuWorld;

namespace {

/// The pause notifications, as "true" or "false", while it lives.
struct PauseTrace {
    // The sink keeps a pointer to this object, so the trace must stay where it was built for as
    // long as it listens.
    PauseTrace() {
        engine::trace::setSink(
            [this](std::string_view ev, std::span<const engine::trace::Field> f) {
                // The check for an empty field list comes first because f[0] is read next; a pause
                // event without fields is skipped. Calls are appended in order, so one pause and
                // one resume give {"true", "false"}.
                if (ev == "pause" && !f.empty()) seen.push_back(f[0].value.b ? "true" : "false");
            });
    }
    // Clears the sink instead of putting an earlier one back, so two traces alive at once would
    // not work: the first to go silences the other.
    ~PauseTrace() { engine::trace::setSink(nullptr); }
    std::vector<std::string> seen;
};

// The event starts zeroed, so fields not set here are 0. A full press takes two events, down and
// then up.
SDL_Event padButton(SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = 0;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}

TEST(PauseMenu, ThePauseActionPausesThroughTheLevelControllerAndResumes) {
    Game game;
    auto w = game.run();
    w->start("MenuLevel");
    // Each press below toggles the menu, so the loop only makes sense if it starts closed; the
    // test stops here otherwise.
    ASSERT_FALSE(w->shown("PauseMenu/Panel"));
    using Press = std::function<void(MenuWorld&)>;
    // The same press is used twice per round, once to open and once to close, so every input is
    // checked in both directions.
    const std::pair<const char*, Press> presses[] = {
        {"Escape", [](MenuWorld& m) { m.tap("Escape"); }},
        {"P", [](MenuWorld& m) { m.tap("P"); }},
        {"Start",
         [](MenuWorld& m) {
             // Down and up each get a frame of their own, as MenuWorld::tap does for keys.
             m.input->handleEvent(padButton(SDL_CONTROLLER_BUTTON_START, true));
             m.frames(1);
             m.input->handleEvent(padButton(SDL_CONTROLLER_BUTTON_START, false));
             m.frames(1);
         }},
    };
    for (const auto& [name, press] : presses) {
        // A new trace for each round, gone before the next begins, so its list holds only this
        // input's two presses.
        PauseTrace trace;
        press(*w);
        EXPECT_TRUE(w->shown("PauseMenu/Panel")) << name;
        EXPECT_TRUE(w->pause().isOpen());
        EXPECT_TRUE(GameData::Instance().GetIsPause()) << name;
        EXPECT_EQ(w->timeScale(), 0.0f) << name;
        w->frames(3);  // paused frames leave it paused
        EXPECT_EQ(w->timeScale(), 0.0f);
        press(*w);
        EXPECT_FALSE(w->shown("PauseMenu/Panel")) << name;
        EXPECT_FALSE(GameData::Instance().GetIsPause());
        EXPECT_EQ(w->timeScale(), 1.0f);
        // Comparing the whole list also catches a repeated notification, which the state checks
        // above would miss.
        EXPECT_EQ(trace.seen, (std::vector<std::string>{"true", "false"})) << name;
    }
}

TEST(PauseMenu, TheResumeButtonAndTheBackActionResume) {
    Game game;
    auto w = game.run();
    w->start("MenuLevel");
    w->tap("Backspace");  // Back while playing does nothing
    EXPECT_FALSE(w->pause().isOpen());
    EXPECT_EQ(w->timeScale(), 1.0f);
    w->tap("Escape");
    w->click("PauseMenu/Panel/Box/Resume");
    EXPECT_FALSE(w->pause().isOpen());
    EXPECT_EQ(w->timeScale(), 1.0f);
    w->tap("Escape");
    w->tap("Backspace");
    EXPECT_FALSE(w->pause().isOpen());
    EXPECT_EQ(w->timeScale(), 1.0f);
}

TEST(PauseMenu, TheOptionsOpenOverTheMenuAndPauseStepsBackOutOfThem) {
    Game game;
    auto w = game.run();
    w->start("MenuLevel");
    w->tap("Escape");
    w->click("PauseMenu/Panel/Box/Options");
    w->frames(1);
    EXPECT_FALSE(w->shown("PauseMenu/Panel"));
    EXPECT_TRUE(w->shown("OptionsMenu/Panel/Box/General"));
    EXPECT_FALSE(w->shown("OptionsMenu/Panel/Box/Controls"));
    w->click("OptionsMenu/Panel/Box/General/ControlsButton");
    EXPECT_TRUE(w->shown("OptionsMenu/Panel/Box/Controls"));
    // Each press goes one step back: the controls, the options, then the menu itself.
    w->tap("Escape");
    EXPECT_TRUE(w->shown("OptionsMenu/Panel/Box/General"));
    EXPECT_FALSE(w->shown("OptionsMenu/Panel/Box/Controls"));
    w->tap("Escape");
    EXPECT_FALSE(w->options().isOpen());
    EXPECT_TRUE(w->shown("PauseMenu/Panel"));
    EXPECT_EQ(w->timeScale(), 0.0f);
    w->tap("Escape");
    EXPECT_FALSE(w->pause().isOpen());
    EXPECT_EQ(w->timeScale(), 1.0f);
    // The options' own Back button brings the menu back too.
    w->tap("Escape");
    w->click("PauseMenu/Panel/Box/Options");
    // Back on the general page closes the options in one step, with no key press involved.
    w->click("OptionsMenu/Panel/Box/General/Back");
    EXPECT_TRUE(w->shown("PauseMenu/Panel"));
    EXPECT_EQ(w->timeScale(), 0.0f);
}

TEST(PauseMenu, RestartResumesFirstAndLoadsTheLevelAgain) {
    Game game;
    auto w = game.run();
    w->start("MenuLevel");
    w->tap("Escape");
    std::vector<std::string> loaded;
    // Set after start(), so the first load of the level is not counted and the list shows only
    // what Restart causes.
    w->rt->scenes().onSceneActivated = [&](engine::Scene& s) { loaded.push_back(s.name()); };
    w->click("PauseMenu/Panel/Box/Restart");
    // Resumed at once, and hidden before the frame that is captured for the wipe.
    EXPECT_EQ(w->timeScale(), 1.0f);
    EXPECT_FALSE(GameData::Instance().GetIsPause());
    EXPECT_FALSE(w->shown("PauseMenu/Panel"));
    // click() finds hidden objects too and calls the button directly, so this reaches Restart
    // although the panel is already hidden.
    w->click("PauseMenu/Panel/Box/Restart");  // a second click on the way out changes nothing
    w->frames(4);
    // Exactly one entry: the second click did not queue another load.
    EXPECT_EQ(loaded, std::vector<std::string>{"MenuLevel"});
    EXPECT_EQ(w->activeScene(), "MenuLevel");
    EXPECT_EQ(w->timeScale(), 1.0f);
    EXPECT_FALSE(w->pause().isOpen());
    w->tap("Escape");  // the new level's menu works
    EXPECT_TRUE(w->pause().isOpen());
}

TEST(PauseMenu, BackToStartResumesAndOpensTheStartMenu) {
    Game game;
    auto w = game.run();
    w->start("MenuLevel");
    w->tap("Escape");
    w->click("PauseMenu/Panel/Box/StartMenu");
    EXPECT_EQ(w->timeScale(), 1.0f);
    EXPECT_FALSE(GameData::Instance().GetIsPause());
    w->frames(4);
    EXPECT_EQ(w->activeScene(), "StartScene");
    EXPECT_EQ(w->timeScale(), 1.0f);
    // Uses find() because at() would fail the test for an object that is missing, which is the
    // result wanted here.
    EXPECT_EQ(w->rt->find("PauseMenu"), nullptr);
}

TEST(PauseMenu, AFailedSwitchLeavesTheMenuWorking) {
    Game game;
    auto w = game.run();
    w->start("MenuLevel");
    // This name is not in the build list, which holds only StartScene and MenuLevel, so the switch
    // cannot succeed.
    w->pause().startScene = "NoSuchScene";
    w->tap("Escape");
    // Capturing starts after the menu is open, so the first line read below comes from the failed
    // switch.
    engine::LogCapture log;
    w->click("PauseMenu/Panel/Box/StartMenu");
    w->frames(4);
    EXPECT_EQ(w->activeScene(), "MenuLevel");
    ASSERT_FALSE(log.lines().empty());
    EXPECT_NE(log.lines()[0].text.find("NoSuchScene"), std::string::npos) << log.lines()[0].text;
    // One press has to open the menu, which also shows that the failed switch left it closed; had
    // it stayed open, this press would have closed it.
    w->tap("Escape");
    EXPECT_TRUE(w->pause().isOpen());
}

TEST(PauseMenu, WithoutALevelControllerItSaysSoOnceAndStaysHidden) {
    Game game;
    auto w = game.run();
    w->start("MenuLevel");
    w->rt->destroyNow(&w->at("GameController"));
    // This frame runs before the capture starts, so nothing logged during it counts towards the
    // single line expected below.
    w->frames(1);
    engine::LogCapture log;
    w->tap("Escape");
    EXPECT_FALSE(w->pause().isOpen());
    EXPECT_EQ(w->timeScale(), 1.0f);
    // The tap ran two frames, yet there is one line: the error comes once for the press, not once
    // per frame.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("no GameController"), std::string::npos);
}

}  // namespace
