// A level's way out. Entering the level records it as the level in progress; the player
// touching the exit opens the next level in the chooser, records it and switches to it.
#pragma once

#include <optional>
#include <string>

#include "engine/core/object.h"

class Exit : public engine::Component {
  public:
    /// The number of the level this exit leads to, as decimal digits ("2", "9").
    std::string sceneName;

    void onFirstFrame() override;
    void onCollisionEnter(const engine::Collision2D& collision) override;

  private:
    std::optional<int> target();
};
