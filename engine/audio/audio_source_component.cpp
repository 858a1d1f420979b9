/*
 * Ties an AudioSource to the life of a component. Loaded fields reach the source in onCreated(),
 * enabling puts it in the runtime's mix and may start it, and disabling stops it and takes it out
 * again. Requests to play pass admitPlay(), which refuses a disabled component and joins the mix
 * if that has not happened yet.
 */
#include "engine/audio/audio_source_component.h"

#include <utility>

#include "engine/audio/audio_clip_asset.h"
#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace engine {

namespace {
Registration<AudioSourceComponent> audioSourceComponentRegistration(
    "AudioSource", "Plays a clip, with one-shots layered on it", &AudioSourceComponent::describe);
}  // namespace

void AudioSourceComponent::describe(TypeBuilder<AudioSourceComponent>& type) {
    type.field("clip", &AudioSourceComponent::clip_, "content path of a .wav or .ogg clip")
        .field("volume", &AudioSourceComponent::volume_, "loudness, 0 to 1")
        .field("mute", &AudioSourceComponent::mute_, "silenced; keeps playing in step")
        .field("loop", &AudioSourceComponent::loop_, "start the clip over at its end")
        .field("playOnAwake", &AudioSourceComponent::playOnAwake_,
               "play each time the component is enabled")
        .op("Play", &AudioSourceComponent::play)
        .op("Stop", &AudioSourceComponent::stop);
}

// setClip() stops and rewinds, so a clip the source already holds is not set again.
void AudioSourceComponent::onCreated() {
    // Fields read from a file are in place now; hand them to the source.
    if (source_.clip() != clip_) source_.setClip(clip_);
    // This also corrects the field: a loaded volume of 1.5 is clamped to 1 by the source and read
    // back into volume_.
    setVolume(volume_);
    setMute(mute_);
    setLoop(loop_);
}

void AudioSourceComponent::onEnable() {
    joinMix();
    if (playOnAwake_ && clip_) play();
}

// Leaving the mix only freezes a source where it is; stop() is what rewinds it and ends its
// one-shots.
void AudioSourceComponent::onDisable() {
    source_.stop();
    leaveMix();
}

void AudioSourceComponent::onDestroyed() {
    leaveMix();
}

// Without a service this just returns false; the warning is logged in admitPlay().
bool AudioSourceComponent::joinMix() {
    if (source_.mixer()) return true;
    if (auto* service = runtime().service<AudioService>()) {
        service->addSource(source_);
        return true;
    }
    return false;
}

void AudioSourceComponent::leaveMix() {
    // Through the source's own mixer: it is cleared if the mixer went first.
    if (Mixer* mixer = source_.mixer()) mixer->unregisterSource(&source_);
}

bool AudioSourceComponent::admitPlay(const char* what) {
    if (destroyed() || !isActiveAndEnabled()) {
        log::warning("AudioSource on \"" + gameObject().path() + "\": cannot " + what +
                     " while the source is disabled or its object inactive");
        return false;
    }
    // joinMix() stands first so that each request tries to join, even after the warning was given.
    // A missing service does not refuse the request.
    if (!joinMix() && !warnedNoService_) {
        warnedNoService_ = true;
        log::warning("AudioSource on \"" + gameObject().path() +
                     "\": the runtime has no audio service, so the source stands still and is "
                     "not heard");
    }
    return true;
}

void AudioSourceComponent::play() {
    if (admitPlay("play")) source_.play();
}

void AudioSourceComponent::stop() {
    source_.stop();
}

void AudioSourceComponent::playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (clip && admitPlay("play a one-shot")) source_.playOneShot(std::move(clip), volumeScale);
}

void AudioSourceComponent::playTogether(std::span<AudioSourceComponent* const> sources) {
    // Declared outside the loop so the lock lasts until the last play() is done. The mutex is
    // recursive, so those calls can lock it again on this thread. The mix held is that of the
    // first non-null entry's runtime; without a service the lock stays empty.
    std::unique_lock<std::recursive_mutex> hold;
    for (AudioSourceComponent* s : sources) {
        if (!s) continue;
        if (auto* service = s->runtime().service<AudioService>()) hold = service->holdMix();
        break;
    }
    for (AudioSourceComponent* s : sources)
        if (s) s->play();
}

void AudioSourceComponent::setClip(std::shared_ptr<const AudioClip> clip) {
    clip_ = std::move(clip);
    source_.setClip(clip_);
}

void AudioSourceComponent::setVolume(float volume) {
    source_.setVolume(volume);
    volume_ = source_.volume();
}

void AudioSourceComponent::setMute(bool mute) {
    mute_ = mute;
    source_.setMuted(mute);
}

void AudioSourceComponent::setLoop(bool loop) {
    loop_ = loop;
    source_.setLoop(loop);
}

}  // namespace engine
