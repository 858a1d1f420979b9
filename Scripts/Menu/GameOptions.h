// The options page of the language, the speedrun timer and the assists. Each button steps its
// choice on; the choice is kept in the settings file and applied at once (the language
// relabels every text, the game speed applies when the game runs again). Its captions follow
// the current language.
#pragma once

#include <cstdint>

#include "engine/core/object.h"

namespace engine {
class Text;
}

class GameOptions : public engine::Component {
  public:
    /// Captions of the choices ("Language: English").
    engine::Text* languageLabel = nullptr;
    engine::Text* timerLabel = nullptr;
    engine::Text* speedLabel = nullptr;
    engine::Text* airJumpsLabel = nullptr;
    engine::Text* invincibleLabel = nullptr;

    /// The next language of the strings table.
    void NextLanguage();
    /// Shows or hides the speedrun timer.
    void ToggleTimer();
    /// The next game speed (100, 90 … 50 %, then 100 again).
    void NextSpeed();
    /// One more extra air jump (up to the most offered, then none).
    void NextAirJumps();
    /// Switches invincibility.
    void ToggleInvincible();

    void onEnable() override;
    void onFrame() override;

  private:
    void refresh();
    std::uint64_t shownVersion_ = ~std::uint64_t{0};
};
