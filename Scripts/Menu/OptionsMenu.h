// The options screen: the master, music and effects volumes (sliders bound to the sound
// manager by their VolumeSlider), fullscreen and whole-number pixel scaling (flags applied to
// the renderer at once and kept in the settings file), and a page to remap the controls. The
// screen starts hidden; the pause menu or the start menu's options button opens it.
#pragma once

#include <cstdint>

#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

class OptionsMenu : public engine::Component {
  public:
    /// Told when the screen closes (sender: the menu).
    struct ClosedArgs {};

    /// The whole screen, shown by Open and hidden by Close.
    engine::GameObject* panel = nullptr;
    /// The page of volumes and display flags.
    engine::GameObject* generalPage = nullptr;
    /// The page of remappable controls.
    engine::GameObject* controlsPage = nullptr;
    /// The page of the language, the speedrun timer and the assists.
    engine::GameObject* gamePage = nullptr;
    /// Captions of the two flags ("Fullscreen: On").
    engine::Text* fullscreenLabel = nullptr;
    engine::Text* integerScalingLabel = nullptr;
    /// The volume sliders, kept in step with the sound manager while the screen is shown (the
    /// master slider moves the other two volumes as well).
    engine::Slider* masterSlider = nullptr;
    engine::Slider* musicSlider = nullptr;
    engine::Slider* effectsSlider = nullptr;
    /// True where no pause menu routes Back and Pause here (the start menu).
    bool ownsInput = false;

    /// Raised after Close.
    engine::Event<ClosedArgs> closed;

    /// Shows the screen on its first page.
    void Open();
    /// Hides the screen (a wait for a key to remap ends with it).
    void Close();
    /// One step back: from the controls or the game page to the first page, from there out of
    /// the screen.
    void Back();
    /// The Back and Pause actions, when this menu owns its input.
    void OnBackInput();
    /// Shows the controls page.
    void ShowControls();
    /// Shows the first page.
    void ShowGeneral();
    /// Shows the page of the language, the timer and the assists.
    void ShowGame();
    /// Switches fullscreen and keeps the choice.
    void ToggleFullscreen();
    /// Switches whole-number pixel scaling and keeps the choice.
    void ToggleIntegerScaling();

    /// True while shown.
    bool isOpen() const;
    /// The current choices (the saved one, else what the renderer does now).
    bool fullscreenOn() const;
    bool integerScalingOn() const;

    void onCreated() override;
    void onFrame() override;

  private:
    void refreshLabels();
    void syncSliders();
    enum class Page { General, Controls, Game };
    void showPage(Page page);
    std::uint64_t labelsVersion_ = 0;
};
