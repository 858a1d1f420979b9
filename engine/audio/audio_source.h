// A playable voice: one clip with loop, volume, mute and a playback position, plus up to
// kMaxOneShots fire-and-forget one-shot voices layered on it.
//
// A streamed clip is decoded as it plays by a stream of the source's own, which every position
// change (play from the start, stop, a loop, a seek) moves along to the exact sample.
//
// Time is the mixer's: a source only advances while it is registered with a Mixer, by exactly
// the samples the mixer renders. Muting only silences; a muted source keeps advancing, so
// sources started together stay in step to the sample whatever is muted or unmuted meanwhile.
//
// Threading and lifetime: create, change, register and destroy sources on one thread (the main
// thread). While registered, every call takes the mixer's lock, so the audio thread never sees
// a half-made change; to start several sources on the same sample, make the calls while
// holding Mixer::hold(). A source unregisters itself when destroyed, and forgets a mixer that
// is destroyed first.
//
// AudioSource is movable (not copyable): the moved-to source takes over the clip, settings,
// position, one-shots and the mixer registration; the moved-from source is left stopped,
// without clip and unregistered. So it can be a plain member of a component.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/audio/audio_clip.h"
#include "engine/audio/clip_stream.h"

namespace engine {

class Mixer;

class AudioSource {
  public:
    /// One-shot voices a source layers at once; a further one-shot replaces the oldest.
    static constexpr int kMaxOneShots = 16;

    /// A stopped source with no clip, volume 1, not looping, not muted, not registered.
    AudioSource() = default;
    /// Unregisters from the mixer, if any.
    ~AudioSource();
    /// Takes over the other source's state and mixer registration (see the file comment).
    AudioSource(AudioSource&& other) noexcept;
    /// Unregisters this source, then takes over the other's state and registration.
    AudioSource& operator=(AudioSource&& other) noexcept;
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    /// Puts a clip on the source (null for none); stops it and rewinds, one-shots go on.
    void setClip(std::shared_ptr<const AudioClip> clip);
    /// The source's clip, or null.
    std::shared_ptr<const AudioClip> clip() const;

    /// Whether the clip starts over at its end instead of stopping.
    void setLoop(bool loop);

    /// Sets the volume, clamped to 0..1; applies to the clip and the one-shots.
    void setVolume(float volume);
    /// The volume, 0..1.
    float volume() const;

    /// Silences or restores the source; never stops, starts or rewinds it.
    void setMuted(bool muted);
    /// Whether the source is muted.
    bool muted() const;

    /// Plays the clip: from the start if it is already playing, else from the current position.
    /// Does nothing without a clip.
    void play();
    /// Stops the clip and every one-shot, and rewinds to the start.
    void stop();
    /// Whether the clip is playing (one-shots do not count; see oneShotCount).
    bool isPlaying() const;

    /// Playback position of the clip in samples per channel; back to 0 when a clip ends.
    std::int64_t positionSamples() const;
    /// Moves the playback position, clamped to the clip (0 without a clip).
    void setPositionSamples(std::int64_t position);
    /// Playback position in seconds.
    double positionSeconds() const;
    /// Moves the playback position to the sample nearest the given time, clamped to the clip.
    void setPositionSeconds(double seconds);

    /// Plays a clip once on top of whatever the source plays, leaving the clip, its position
    /// and isPlaying untouched. The voice is loudness volume() * volumeScale (volumeScale >= 0;
    /// above 1 amplifies) and follows the source's mute. A null clip does nothing.
    void playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
    /// One-shot voices still sounding.
    int oneShotCount() const;

    /// The mixer this source is registered with, or null.
    Mixer* mixer() const { return mixer_; }

  private:
    friend class Mixer;

    struct OneShot {
        std::shared_ptr<const AudioClip> clip;  // kept after it ends, freed off the audio thread
        std::unique_ptr<ClipStream> stream;     // the decoder of a streamed clip, else null
        std::int64_t position = 0;
        float scale = 1.0f;
        std::uint64_t order = 0;  // start order, to replace the oldest when all are busy
        bool active = false;
    };

    std::unique_lock<std::recursive_mutex> lockState() const;
    // Adds `frames` samples of this source to `out` and advances; the mixer holds its lock.
    void mixInto(float* out, int frames);
    // Moves the state out of `other` (whose lock the caller holds) and resets it.
    void takeStateFrom(AudioSource& other);

    std::shared_ptr<const AudioClip> clip_;
    std::unique_ptr<ClipStream> stream_;  // the decoder of a streamed clip_, else null
    std::array<OneShot, kMaxOneShots> oneShots_{};
    std::uint64_t nextOneShotOrder_ = 0;
    std::int64_t position_ = 0;
    float volume_ = 1.0f;
    bool loop_ = false;
    bool muted_ = false;
    bool playing_ = false;
    Mixer* mixer_ = nullptr;
};

}  // namespace engine
