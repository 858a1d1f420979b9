// The pause menu of a level: the Pause action (Esc, Start) opens it and pauses the level through
// its GameController (pause notification, time scale 0); from it the player resumes, restarts
// the level, opens the options screen or goes back to the start menu. Leaving the level always
// resumes first, so the next scene starts at the normal time scale. The panel starts hidden.
#pragma once

#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/task.h"

class OptionsMenu;

class PauseMenu : public engine::Component {
  public:
    /// The menu's panel (hidden while the level plays).
    engine::GameObject* panel = nullptr;
    /// The options screen opened from the menu.
    OptionsMenu* options = nullptr;
    /// The scene of the start menu.
    std::string startScene = "StartScene";

    /// The Pause action: opens the menu, or closes what is on top (the options, then the menu).
    void Toggle();
    /// The Back action: one step back while the menu is shown (nothing while the level plays).
    void OnBackInput();
    /// Shows the menu and pauses the level.
    void Open();
    /// Hides the menu (and the options) and resumes the level.
    void Resume();
    /// Resumes and starts the level again.
    void Restart();
    /// Opens the options screen over the level; closing it brings the menu back.
    void OpenOptions();
    /// Resumes and goes back to the start menu.
    void BackToStart();
    /// Asks the platform to quit the game.
    void QuitGame();
    /// True while the menu or the options screen opened from it is shown.
    bool isOpen() const;

    void onCreated() override;
    void onDestroyed() override;

  private:
    bool pauseLevel(bool pause);
    void leave();
    engine::Task allowAgainIfStillHere();
    void onOptionsClosed();

    engine::SubscriptionId optionsClosed_ = 0;
    bool leaving_ = false;
    bool inOptions_ = false;
};
