// The controls page: every control shows its keys and buttons; choosing one waits for the next
// key or controller button and binds it (swapping with the control that had it); the choice
// plays at once, survives a restart of the game, and the reset brings the shipped controls back.
#include <SDL.h>
#include <gtest/gtest.h>

#include "Menu/RemapRow.h"
#include "engine/input/remap.h"
#include "engine/ui/text.h"
#include "game/menu/menu_world.h"

using menu_test::Game;
using menu_test::MenuWorld;

namespace {

const std::string kPage = "OptionsMenu/Panel/Box/Controls/";

/// The world with the controls page open over a paused level, counting Jump presses.
struct ControlsPage {
    explicit ControlsPage(Game& game) : w(game.run()) {
        w->start("MenuLevel");
        w->tap("Escape");
        w->click("PauseMenu/Panel/Box/Options");
        w->click("OptionsMenu/Panel/Box/General/ControlsButton");
        w->frames(1);
        w->input->subscribe("Jump",
                            [this](const engine::InputContext& c) { jumps += c.performed(); });
    }
    RemapRow& row(const char* title) {
        for (RemapRow* r : w->controls().rows)
            if (r->title == title) return *r;
        ADD_FAILURE() << "no row " << title;
        return *w->controls().rows.front();
    }
    std::string keys(const char* title) { return row(title).keysLabel->text; }
    std::string buttons(const char* title) { return row(title).buttonsLabel->text; }
    void choose(const char* title) {
        row(title).gameObject().getComponent<engine::Button>()->click();
    }
    void pad(SDL_GameControllerButton b) {
        for (bool down : {true, false}) {
            SDL_Event e{};
            e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
            e.cbutton.button = static_cast<Uint8>(b);
            w->input->handleEvent(e);
            w->frames(1);
        }
    }
    std::unique_ptr<MenuWorld> w;
    int jumps = 0;
};

TEST(ControlsMenu, EveryControlShowsItsKeysAndButtons) {
    Game game;
    ControlsPage p(game);
    struct Row {
        const char* title;
        const char* keys;
        const char* buttons;
    };
    const Row rows[] = {
        {"Move left", "Left / A", "D-pad left"},
        {"Move right", "Right / D", "D-pad right"},
        {"Move up", "Up", "D-pad up"},
        {"Move down", "Down / S", "D-pad down"},
        {"Jump", "Space / W / Up", "A"},
        {"Finer (to 16x)", "Q", "Left shoulder"},
        {"Coarser (to 1x)", "E", "Right shoulder"},
        {"Pause", "Escape / P", "Start"},
    };
    ASSERT_EQ(p.w->controls().rows.size(), std::size(rows));
    for (const Row& r : rows) {
        EXPECT_EQ(p.keys(r.title), r.keys) << r.title;
        EXPECT_EQ(p.buttons(r.title), r.buttons) << r.title;
    }
    EXPECT_NE(p.w->at(kPage + "Hint").getComponent<engine::Text>()->text.find("Click a control"),
              std::string::npos);
}

TEST(ControlsMenu, ChoosingAControlBindsTheNextKeyWhichPlaysAtOnce) {
    Game game;
    ControlsPage p(game);
    p.choose("Jump");
    EXPECT_EQ(p.keys("Jump"), "Press a key...");
    EXPECT_NE(p.w->at(kPage + "Hint").getComponent<engine::Text>()->text.find("for Jump"),
              std::string::npos);
    p.w->tap("J");
    EXPECT_EQ(p.jumps, 0);  // the press that was taken for the remap does not jump
    EXPECT_EQ(p.keys("Jump"), "J");
    EXPECT_EQ(p.buttons("Jump"), "A");  // the controller button stays
    p.w->tap("J");
    EXPECT_EQ(p.jumps, 1);
    p.w->tap("Space");
    EXPECT_EQ(p.jumps, 1);
    EXPECT_EQ(p.keys("Move up"), "Up");  // Up was Jump's too; the other control keeps it
}

TEST(ControlsMenu, TakingAnotherControlsOnlyKeySwapsThem) {
    Game game;
    ControlsPage p(game);
    p.choose("Jump");
    p.w->tap("Q");
    EXPECT_EQ(p.keys("Jump"), "Q");
    EXPECT_EQ(p.keys("Finer (to 16x)"), "Space / W / Up");
    // Escape is a key like any other while waiting: it is bound, the menu stays.
    p.choose("Move left");
    p.w->tap("Escape");
    EXPECT_EQ(p.keys("Move left"), "Escape");
    EXPECT_EQ(p.keys("Pause"), "P");
    EXPECT_TRUE(p.w->shown(kPage + "Row1"));
    EXPECT_EQ(p.w->timeScale(), 0.0f);
}

TEST(ControlsMenu, ChoosingAControlBindsTheNextControllerButton) {
    Game game;
    ControlsPage p(game);
    p.choose("Pause");
    EXPECT_EQ(p.buttons("Pause"), "...or a button");
    p.pad(SDL_CONTROLLER_BUTTON_BACK);
    EXPECT_EQ(p.buttons("Pause"), "Back");
    EXPECT_EQ(p.keys("Pause"), "Escape / P");
    EXPECT_TRUE(p.w->options().isOpen());  // the Back button was bound, not pressed
    p.choose("Jump");
    p.pad(SDL_CONTROLLER_BUTTON_Y);
    p.pad(SDL_CONTROLLER_BUTTON_Y);
    EXPECT_EQ(p.buttons("Jump"), "Y");
    EXPECT_EQ(p.jumps, 1);
}

TEST(ControlsMenu, ASecondClickOrLeavingThePageEndsTheWait) {
    Game game;
    ControlsPage p(game);
    p.choose("Jump");
    p.choose("Jump");
    EXPECT_EQ(p.keys("Jump"), "Space / W / Up");
    EXPECT_FALSE(p.w->input->capturing());
    p.choose("Jump");
    p.choose("Pause");  // another line takes the wait over
    EXPECT_EQ(p.keys("Jump"), "Space / W / Up");
    EXPECT_EQ(p.keys("Pause"), "Press a key...");
    p.w->click(kPage + "Back");
    EXPECT_FALSE(p.w->input->capturing());
    p.w->tap("Escape");  // the options close, the menu is back: Escape kept its meaning
    EXPECT_FALSE(p.w->options().isOpen());
    EXPECT_TRUE(p.w->pause().isOpen());
}

TEST(ControlsMenu, ARemappedKeySurvivesARestartAndTheResetUndoesIt) {
    Game game;
    {
        ControlsPage p(game);
        p.choose("Jump");
        p.w->tap("J");
        p.choose("Pause");
        p.pad(SDL_CONTROLLER_BUTTON_BACK);
    }
    {
        ControlsPage p(game);  // the game started again on the same save folder
        EXPECT_EQ(p.keys("Jump"), "J");
        EXPECT_EQ(p.buttons("Pause"), "Back");
        EXPECT_EQ(p.keys("Finer (to 16x)"), "Q");
        p.w->click(kPage + "Back");
        p.w->click("OptionsMenu/Panel/Box/General/Back");
        p.w->click("PauseMenu/Panel/Box/Resume");
        p.w->tap("J");
        EXPECT_EQ(p.jumps, 1);
        p.w->tap("Escape");
        p.w->click("PauseMenu/Panel/Box/Options");
        p.w->click("OptionsMenu/Panel/Box/General/ControlsButton");
        p.w->click(kPage + "Reset");
        EXPECT_EQ(p.keys("Jump"), "Space / W / Up");
        EXPECT_EQ(p.buttons("Pause"), "Start");
        p.w->frames(1);
    }
    ControlsPage p(game);
    EXPECT_EQ(p.keys("Jump"), "Space / W / Up");
    EXPECT_TRUE(p.w->settings->controls().actions.empty());
}

}  // namespace
