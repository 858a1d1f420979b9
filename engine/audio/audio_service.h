// The sound of a runtime: owns the output device and its mixer, lets the audio source
// components into the mix and, without a device, drives the mix from the frame clock.
//
// Sound follows real time, not the time scale: the mixer advances by the frame's unscaled
// duration, so music keeps playing (and stems keep their step) while the game is paused or
// slowed down. With an output device the device's own callback paces the mix; in headless runs,
// or when no device opens, the service advances it once a frame in the late-frame phase, after
// every hook and task of the frame, so sources started anywhere in one frame start on the same
// sample.
//
// Install it once while setting up the runtime, before scenes load. Sources enabled before it
// was installed join the mix when it is made.
#pragma once

#include <mutex>

#include "engine/audio/audio_device.h"
#include "engine/core/service.h"

namespace engine {

class AudioSource;
class Runtime;

class AudioService : public Service {
  public:
    /// Opens the output device unless the runtime is headless (one info line when sound runs
    /// on the game clock instead) and takes in the sources already enabled.
    explicit AudioService(Runtime& runtime);
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    /// Adds the service to a runtime, or returns the one it has; call during set-up, not from
    /// a hook (services may not be added while the runtime walks them).
    static AudioService& install(Runtime& runtime);

    /// On the game clock, mixes the real time that passed since the last frame.
    void onLateFrame() override;

    /// Sets the loudness of the whole mix, clamped to 0..1.
    void setMasterVolume(float volume);
    /// The loudness of the whole mix, 0..1.
    float masterVolume() const;

    /// Puts a source into the mix (audio source components do this when enabled).
    void addSource(AudioSource& source);

    /// Holds the mix still while the returned lock lives, so that several sources started
    /// meanwhile begin on the same sample even while a device callback runs.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> holdMix() const;

    /// The device, for its clock and, in tests, the samples mixed so far.
    AudioDevice& device() { return device_; }
    /// The mixer every source of the runtime plays through.
    Mixer& mixer() { return mixer_; }

  private:
    Runtime& runtime_;
    AudioDevice device_;
    Mixer& mixer_;  // the device's
    double lastUnscaledTime_ = 0;
};

}  // namespace engine
