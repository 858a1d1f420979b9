// The start menu's first look: once the game was started before, the start button gives way to
// the continue button.
#pragma once

#include "engine/core/object.h"

class FirstStart : public engine::Component {
  public:
    /// The button shown on a first start.
    engine::GameObject* startButton = nullptr;
    /// The button shown once the game was started before.
    engine::GameObject* continueButton = nullptr;

    void onFirstFrame() override;
};
