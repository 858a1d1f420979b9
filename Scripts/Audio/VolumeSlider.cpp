/*
 * Connects a slider with the sound manager in both directions: on the first frame the slider takes
 * over the stored volume, and from then on its moves are passed back. The flags choose which
 * volumes are bound, and Toggle uses two of them to flip mutes instead.
 */
#include "Audio/VolumeSlider.h"

#include "Audio/SoundManager.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/slider.h"

namespace {
constexpr const char* kFlagHint =
    "挂到哪个点哪个//挂载到音效控制上就是effect||挂载到音乐控制上就是muisc";

engine::Registration<VolumeSlider> volumeSliderRegistration(
    "VolumeSlider", "Binds a slider to the effects, music or master volume", [](auto& t) {
        t.field("_slider", &VolumeSlider::_slider, "直接把相应的Slider控件(音效/音乐)挂过来就行")
            .field("_toggleEffects", &VolumeSlider::_toggleEffects, kFlagHint)
            .field("_toggleMusic", &VolumeSlider::_toggleMusic, kFlagHint)
            .field("_toggleMasterVolume", &VolumeSlider::_toggleMasterVolume, kFlagHint)
            .field("_enenvironment", &VolumeSlider::_enenvironment, kFlagHint);
        t.op("Toggle", &VolumeSlider::Toggle);
    });

// The handlers look the manager up at every move: it is the surviving one of the run.
void withSound(void (SoundManager::*change)(float), float value) {
    if (SoundManager* sound = SoundManager::Instance()) (sound->*change)(value);
}
}  // namespace

void VolumeSlider::onFirstFrame() {
    SoundManager* sound = SoundManager::Instance();
    if (!sound) {
        engine::log::error("VolumeSlider on \"" + gameObject().path() +
                           "\": there is no SoundManager to bind the slider to");
        return;
    }
    // _enenvironment leads in here even without a slider, so that the missing slider is reported.
    // _toggleEffects without a slider is skipped silently, which suits an object that only uses
    // Toggle.
    if ((_slider && _toggleEffects) || _enenvironment) {
        if (!_slider) {
            engine::log::warning("VolumeSlider on \"" + gameObject().path() +
                                 "\": _enenvironment is set but no _slider, so nothing is bound");
        } else {
            _slider->setValue(sound->ReturnVolumeEffect());
            // The value is read back from the slider, so the manager ends up with what the slider
            // really holds. Subscribing comes afterwards, which keeps this handler out of the
            // setup.
            sound->ChangeVolumeEffect(_slider->value);
            _slider->valueChanged.subscribe(
                [](void*, const float& v) { withSound(&SoundManager::ChangeVolumeEffect, v); });
        }
    }
    if (_slider && _toggleMusic) {
        _slider->setValue(sound->ReturnVolumeMusic());
        sound->ChangeVolumeMusic(_slider->value);
        _slider->valueChanged.subscribe(
            [](void*, const float& v) { withSound(&SoundManager::ChangeVolumeMusic, v); });
    }
    // Setup applies the value to the master volume alone; music and effects follow at the first
    // move. They are then overwritten, not scaled: with music at 0.3 and effects at 0.8, moving
    // the slider to 0.5 sets all three to 0.5.
    if (_slider && _toggleMasterVolume) {
        _slider->setValue(sound->ReturnVolumeMaster());
        sound->ChangeVolumeMaster(_slider->value);
        _slider->valueChanged.subscribe(
            [](void*, const float& v) { withSound(&SoundManager::ChangeVolumeMaster, v); });
        _slider->valueChanged.subscribe(
            [](void*, const float& v) { withSound(&SoundManager::ChangeVolumeMusic, v); });
        _slider->valueChanged.subscribe(
            [](void*, const float& v) { withSound(&SoundManager::ChangeVolumeEffect, v); });
    }
}

// Each mute is flipped on its own, so with both flags set a muted and an unmuted source swap
// states.
void VolumeSlider::Toggle() {
    SoundManager* sound = SoundManager::Instance();
    if (!sound) return;
    if (_toggleEffects) sound->ToggleEffects();
    if (_toggleMusic) sound->ToggleMusic();
}
