// Binds a slider of the options screen to one of the volumes of the sound manager; the master
// slider drives all three volumes at once.
#pragma once

#include "engine/core/object.h"

namespace engine {
class Slider;
}

class VolumeSlider : public engine::Component {
  public:
    engine::Slider* _slider = nullptr;
    bool _toggleEffects = false;
    bool _toggleMusic = false;
    bool _toggleMasterVolume = false;
    /// Makes the slider drive the effects volume.
    bool _enenvironment = false;

    /// Flips the mute of the effects and/or the music source, per the flags.
    void Toggle();

    /// Puts the current volumes on the slider and binds its value to them.
    void onFirstFrame() override;
};
