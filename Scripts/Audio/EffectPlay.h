// Gives a button its click sound, played as a plain effect by sound key.
#pragma once

#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {
class Button;
}

class EffectPlay : public engine::Component {
  public:
    /// The button on this object, taken on the first frame.
    engine::Button* button = nullptr;
    /// The sound key played on click.
    std::string effectName;

    void onFirstFrame() override;
    void onDestroyed() override;

  private:
    engine::SubscriptionId subscription_ = 0;
};
