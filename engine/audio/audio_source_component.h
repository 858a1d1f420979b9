// A component that plays sound: one clip with volume, mute, loop and a playback position, and
// one-shots layered on top, mixed by the runtime's AudioService. Registered as "AudioSource".
//
// Scene fields: "clip" (content path of a .wav or .ogg file, or null), "volume" (0..1),
// "mute", "loop", "playOnAwake" (play each time the component is enabled, so a source of a
// scene starts with the scene; off unless set).
//
// A source sounds only while enabled on an active object: disabling it (or its object) stops
// it with its one-shots and takes it out of the mix, and so does destroying it. Its clock is
// the mixer's: sources started in the same frame stay on the same sample for as long as they
// play, whatever is muted meanwhile, since a muted source keeps advancing. With an output device
// the device's thread may mix between two calls; playTogether() starts a group on one sample.
//
// Without an AudioService in the runtime a source keeps its settings and state, but never
// advances and is never heard; it warns once, the first time it is asked to play.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"

namespace engine {

class AudioService;

class AudioSourceComponent : public Component {
  public:
    /// Plays the clip: from the start if it is already playing, else from the current position
    /// (the start, unless moved while stopped). Ignored with a warning while disabled.
    void play();
    /// Stops the clip and every one-shot, and rewinds to the start.
    void stop();
    /// Plays a clip once over whatever the source plays, at volume() * volumeScale, following
    /// the source's mute; the clip, its position and isPlaying() are untouched. A null clip does
    /// nothing; ignored with a warning while disabled.
    void playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
    /// Whether the clip is playing (one-shots do not count).
    bool isPlaying() const { return source_.isPlaying(); }
    /// One-shots still sounding.
    int oneShotCount() const { return source_.oneShotCount(); }

    /// Starts several sources on the same sample (null entries are skipped); the music stems
    /// of a level start this way.
    static void playTogether(std::span<AudioSourceComponent* const> sources);
    /// The same for a list written out: playTogether({x16, x8, x4, x2}).
    static void playTogether(std::initializer_list<AudioSourceComponent*> sources) {
        playTogether(std::span<AudioSourceComponent* const>(sources.begin(), sources.size()));
    }

    /// Playback position of the clip in seconds; back to 0 when a clip ends.
    double time() const { return source_.positionSeconds(); }
    /// Playback position in samples per channel at the mix rate.
    std::int64_t timeSamples() const { return source_.positionSamples(); }

    /// Puts a clip on the source (null for none); stops it and rewinds, one-shots go on.
    void setClip(std::shared_ptr<const AudioClip> clip);
    /// The clip, or null.
    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    /// Sets the volume, clamped to 0..1; applies to the clip and the one-shots.
    void setVolume(float volume);
    /// The volume, 0..1.
    float volume() const { return volume_; }
    /// Silences or restores the source; never stops, starts or rewinds it.
    void setMute(bool mute);
    /// Whether the source is muted.
    bool mute() const { return mute_; }
    /// Whether the clip starts over at its end instead of stopping.
    void setLoop(bool loop);
    /// Whether the clip loops.
    bool loop() const { return loop_; }
    /// Whether the source plays each time it is enabled.
    bool playOnAwake() const { return playOnAwake_; }

    /// Whether the source is in a mixer (enabled with an AudioService in the runtime).
    bool inMix() const { return source_.mixer() != nullptr; }

    void onCreated() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroyed() override;

    /// Registers the fields and operations (the registration in the .cpp calls it).
    static void describe(TypeBuilder<AudioSourceComponent>& type);

  private:
    friend class AudioService;

    // Enters the runtime's mix if not in it yet; false (warning once) without a service.
    bool joinMix();
    void leaveMix();
    // Whether a play request may go ahead: not while disabled (a warning says so); joins the
    // mix, warning once when the runtime has none.
    bool admitPlay(const char* what);

    // Scene fields; the setters keep them equal to the source's settings once created, so a
    // copy of the object carries the settings it has now.
    std::shared_ptr<const AudioClip> clip_;
    float volume_ = 1.0f;
    bool mute_ = false;
    bool loop_ = false;
    bool playOnAwake_ = false;

    bool warnedNoService_ = false;
    AudioSource source_;
};

}  // namespace engine
