// Sums the registered audio sources into interleaved float stereo at kMixRate.
//
// The mixer is the one clock of the sound: mix(out, frames) advances every registered source
// by exactly `frames` samples, whoever calls it (the audio device's callback, the game clock in
// headless runs, or an offline render). mix() neither allocates nor frees, so it is safe on the
// audio thread; registration and source changes happen on the main thread under the mixer's
// lock. A source's clips are never released inside mix().
//
// The master stage never clips: after the master gain a peak limiter holds every sample under
// kLimiterCeiling. It pulls the gain down at once on a peak that would pass the ceiling and
// lets it come back over kLimiterReleaseSeconds, so stacked effects get quieter for a moment
// instead of cracking; a mix that stays under the ceiling passes untouched.
#pragma once

#include <mutex>
#include <vector>

namespace engine {

class AudioSource;

class Mixer {
  public:
    /// An empty mixer with master gain 1.
    Mixer();
    /// Unregisters every source still registered; they stay usable on their own.
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    /// Adds a source to the mix (moving it from another mixer if need be); null is ignored.
    void registerSource(AudioSource* source);
    /// Removes a source from the mix; it keeps its state and stops advancing.
    void unregisterSource(AudioSource* source);
    /// Whether the source is registered with this mixer.
    bool isRegistered(const AudioSource* source) const;
    /// Number of registered sources.
    int sourceCount() const;

    /// The highest sample value the mix ever puts out (just under full scale).
    static constexpr float kLimiterCeiling = 0.98f;
    /// The limiter's gain recovers by 1 - 1/e of the way back to 1 in this time.
    static constexpr float kLimiterReleaseSeconds = 0.15f;

    /// Sets the gain applied to the sum before the limiter (>= 0; non-finite becomes 0).
    void setMasterGain(float gain);
    /// The master gain.
    float masterGain() const;

    /// Renders `frames` samples per channel into out[2 * frames], advancing every source by
    /// exactly that much; the sum passes the master gain and the limiter.
    void mix(float* out, int frames);

    /// The limiter's gain now: 1 while the mix stays under the ceiling.
    double limiterGain() const;

    /// Holds the mixer still while the returned lock lives: changes made meanwhile (say,
    /// starting four music stems) all take effect on the same sample.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> hold() const;

  private:
    friend class AudioSource;

    // Called by a moving source, under the lock: the registration follows the object.
    void replaceSource(AudioSource* from, AudioSource* to);

    mutable std::recursive_mutex mutex_;
    std::vector<AudioSource*> sources_;
    float masterGain_ = 1.0f;
    double limiterGain_ = 1.0;
};

}  // namespace engine
