// The sound output: owns the Mixer and decides what drives its clock.
//
// With an output device, SDL's audio thread pulls from the mixer and time runs in real time;
// advance() does nothing. In headless runs, or when no device can be opened (no sound card,
// CI), the device falls back to the game clock: the main loop calls advance() once a frame and
// exactly that much sound is mixed into a scratch buffer and dropped, so positions and
// isPlaying move on deterministically, frame by frame, as they would with a device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/mixer.h"

namespace engine {

class AudioDevice {
  public:
    enum class Clock {
        Device,  ///< the output device's callback drives the mixer
        Game,    ///< advance() drives the mixer
    };

    /// Samples per channel SDL asks for per callback (about 21 ms at 48 kHz).
    static constexpr int kDeviceBufferSamples = 1024;

    /// Opens the default output device (float stereo at kMixRate) and starts it, unless
    /// `headless`; runs on the game clock if headless or if no device can be opened.
    explicit AudioDevice(bool headless);
    /// Closes the device (stopping its callback) before the mixer goes, and quits the audio
    /// subsystem, which stays started from the constructor on even when no device opened.
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    /// Which clock drives the mixer.
    Clock clock() const { return clock_; }
    /// Why the device runs on the game clock: "headless" or SDL's reason; empty with a device.
    const std::string& fallbackReason() const { return fallbackReason_; }

    /// The mixer the sources of the game register with.
    Mixer& mixer() { return mixer_; }

    /// On the game clock, mixes exactly the samples that `seconds` cover, carrying fractions of
    /// a sample to the next call (negative or non-finite times are ignored, a stall is counted
    /// as 60 s at most); with a device, does nothing. The main loop calls it once per frame
    /// with the frame's real duration.
    void advance(double seconds);
    /// Samples per channel the game clock has mixed so far.
    std::int64_t advancedSamples() const { return advancedSamples_; }
    /// Seconds the game clock has spent mixing so far: a window leaves the mixing to the
    /// device's thread, so this is what a headless frame spends that a windowed game thread
    /// does not.
    double mixingSeconds() const { return mixingSeconds_; }

  private:
    static void callback(void* self, unsigned char* stream, int bytes);

    Mixer mixer_;
    Clock clock_ = Clock::Game;
    std::string fallbackReason_;
    std::uint32_t deviceId_ = 0;
    bool audioSubsystem_ = false;
    double carriedSamples_ = 0.0;
    std::int64_t advancedSamples_ = 0;
    double mixingSeconds_ = 0.0;
    std::vector<float> scratch_;
};

}  // namespace engine
