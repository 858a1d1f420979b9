// The menus without a mouse: the move action walks a focus over the shown page (wrapping at the
// ends, passing over nothing hidden), nudges a focused slider, and confirm clicks the focused
// button; the press that opens a page does not also act on it.
#include <SDL.h>
#include <gtest/gtest.h>

#include "Audio/SoundManager.h"
#include "Menu/MenuFocus.h"
#include "Menu/RemapRow.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/menu/menu_world.h"

using menu_test::Game;
using menu_test::MenuWorld;

namespace {

/// A controller-only player: d-pad and buttons of a pad.
struct Pad {
    MenuWorld& w;
    void press(SDL_GameControllerButton b) {
        for (bool down : {true, false}) {
            SDL_Event e{};
            e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
            e.cbutton.button = static_cast<Uint8>(b);
            w.input->handleEvent(e);
            w.frames(1);
        }
    }
};

MenuFocus& focusOf(MenuWorld& w, const std::string& page) {
    return *w.at(page).getComponent<MenuFocus>();
}

TEST(MenuFocus, TheKeysWalkThePauseMenuWrapAroundAndConfirmClicks) {
    Game game;
    auto w = game.run();
    w->start("MenuLevel");
    w->tap("Escape");
    MenuFocus& f = focusOf(*w, "PauseMenu/Panel/Box");
    EXPECT_EQ(f.focused(), 0);
    auto& marker = *w->at("PauseMenu/Panel/Box/Focus").getComponent<engine::RectTransform>();
    auto& resume = *w->at("PauseMenu/Panel/Box/Resume").getComponent<engine::RectTransform>();
    EXPECT_EQ(marker.anchoredPosition, resume.anchoredPosition);
    EXPECT_GT(marker.sizeDelta.x, resume.sizeDelta.x);
    const int steps[][2] = {{SDLK_DOWN, 1}, {SDLK_DOWN, 2}, {SDLK_DOWN, 3}, {SDLK_DOWN, 4},
                            {SDLK_DOWN, 0}, {SDLK_UP, 4},   {SDLK_UP, 3},   {SDLK_UP, 2}};
    for (const auto& [key, expected] : steps) {
        w->tap(SDL_GetKeyName(key));
        EXPECT_EQ(f.focused(), expected) << SDL_GetKeyName(key);
    }
    EXPECT_EQ(marker.anchoredPosition, w->at("PauseMenu/Panel/Box/Options")
                                           .getComponent<engine::RectTransform>()
                                           ->anchoredPosition);
    w->tap("Return");  // Options
    EXPECT_TRUE(w->options().isOpen());
    EXPECT_EQ(focusOf(*w, "OptionsMenu/Panel/Box/General").focused(), 0);
    EXPECT_FALSE(w->shown("PauseMenu/Panel"));
}

TEST(MenuFocus, AControllerAloneReachesTheOptionsSlidersAndTheRemapping) {
    Game game;
    auto w = game.run();
    w->start("MenuLevel");
    Pad pad{*w};
    pad.press(SDL_CONTROLLER_BUTTON_START);
    pad.press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    pad.press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    pad.press(SDL_CONTROLLER_BUTTON_A);  // Options; the same press leaves the new page alone
    ASSERT_TRUE(w->options().isOpen());
    w->frames(1);
    const float before = SoundManager::Instance()->ReturnVolumeMaster();
    pad.press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);  // the focused master slider, one step down
    EXPECT_NEAR(SoundManager::Instance()->ReturnVolumeMaster(), before - 0.1f, 1e-5f);
    for (int i = 0; i < 5; ++i) pad.press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    pad.press(SDL_CONTROLLER_BUTTON_A);  // Controls
    ASSERT_TRUE(w->shown("OptionsMenu/Panel/Box/Controls"));
    EXPECT_FALSE(w->input->capturing());  // the press that opened the page chose nothing
    for (int i = 0; i < 4; ++i) pad.press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    pad.press(SDL_CONTROLLER_BUTTON_A);  // the Jump line waits
    EXPECT_EQ(w->controls().waiting(), w->controls().rows[4]);
    pad.press(SDL_CONTROLLER_BUTTON_X);
    EXPECT_EQ(w->controls().rows[4]->buttonsLabel->text, "X");
    pad.press(SDL_CONTROLLER_BUTTON_B);  // Back: the options close step by step
    pad.press(SDL_CONTROLLER_BUTTON_B);
    EXPECT_TRUE(w->shown("PauseMenu/Panel"));
    pad.press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_FALSE(w->pause().isOpen());
    EXPECT_EQ(w->timeScale(), 1.0f);
}

TEST(MenuFocus, AHiddenItemIsPassedOverAndAHiddenPageHearsNothing) {
    Game game;
    auto w = game.run();
    w->start("MenuLevel");
    w->tap("Down");  // the menu is closed: nothing moves
    w->tap("Escape");
    MenuFocus& f = focusOf(*w, "PauseMenu/Panel/Box");
    EXPECT_EQ(f.focused(), 0);
    w->at("PauseMenu/Panel/Box/Restart").setActive(false);
    w->tap("Down");
    EXPECT_EQ(f.focused(), 2);
}

}  // namespace
