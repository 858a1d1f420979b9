#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/audio/mixer.h"

namespace engine {

namespace {

void addScaled(float* out, const float* in, std::int64_t frames, float gain) {
    const std::int64_t n = frames * kMixChannels;
    for (std::int64_t i = 0; i < n; ++i) out[i] += in[i] * gain;
}

// Mixes up to `frames` samples of `clip` from `position` on; returns how many it used before
// the clip ended. The position advances whether or not anything is heard: a streamed clip is
// decoded even when silent, so its decoder stays on the position.
std::int64_t mixSpan(float* out, const AudioClip& clip, ClipStream* stream, std::int64_t& position,
                     std::int64_t frames, float gain) {
    const std::int64_t left = std::max<std::int64_t>(clip.lengthSamples() - position, 0);
    const std::int64_t n = std::min(frames, left);
    if (n > 0) {
        if (stream)
            stream->addTo(out, n, gain);
        else if (gain > 0.0f && clip.data())  // a streamed clip without its decoder is silent
            addScaled(out, clip.data() + position * kMixChannels, n, gain);
    }
    position += n;
    return n;
}

}  // namespace

std::unique_lock<std::recursive_mutex> AudioSource::lockState() const {
    if (!mixer_) return {};
    return std::unique_lock<std::recursive_mutex>(mixer_->mutex_);
}

AudioSource::~AudioSource() {
    if (mixer_) mixer_->unregisterSource(this);
}

void AudioSource::takeStateFrom(AudioSource& other) {
    clip_ = std::move(other.clip_);
    stream_ = std::move(other.stream_);
    for (int i = 0; i < kMaxOneShots; ++i) {
        oneShots_[i] = std::move(other.oneShots_[i]);
        other.oneShots_[i] = OneShot{};
    }
    nextOneShotOrder_ = other.nextOneShotOrder_;
    position_ = other.position_;
    volume_ = other.volume_;
    loop_ = other.loop_;
    muted_ = other.muted_;
    playing_ = other.playing_;
    other.clip_.reset();
    other.position_ = 0;
    other.playing_ = false;
    if (other.mixer_) {
        other.mixer_->replaceSource(&other, this);
        mixer_ = other.mixer_;
        other.mixer_ = nullptr;
    }
}

AudioSource::AudioSource(AudioSource&& other) noexcept {
    auto lock = other.lockState();
    takeStateFrom(other);
}

AudioSource& AudioSource::operator=(AudioSource&& other) noexcept {
    if (this == &other) return *this;
    if (mixer_) mixer_->unregisterSource(this);
    // Unregistered now, so the old clips are freed here rather than under any lock.
    clip_.reset();
    stream_.reset();
    for (OneShot& shot : oneShots_) shot = OneShot{};
    auto lock = other.lockState();
    takeStateFrom(other);
    return *this;
}

void AudioSource::setClip(std::shared_ptr<const AudioClip> clip) {
    std::unique_ptr<ClipStream> stream = ClipStream::open(clip);  // opened outside the lock
    auto lock = lockState();
    clip_.swap(clip);  // the old clip and stream leave with the locals, after the lock is released
    stream_.swap(stream);
    playing_ = false;
    position_ = 0;
}

std::shared_ptr<const AudioClip> AudioSource::clip() const {
    auto lock = lockState();
    return clip_;
}

void AudioSource::setLoop(bool loop) {
    auto lock = lockState();
    loop_ = loop;
}

void AudioSource::setVolume(float volume) {
    if (!(volume >= 0.0f)) volume = 0.0f;  // also catches NaN
    auto lock = lockState();
    volume_ = std::min(volume, 1.0f);
}

float AudioSource::volume() const {
    auto lock = lockState();
    return volume_;
}

void AudioSource::setMuted(bool muted) {
    auto lock = lockState();
    muted_ = muted;
}

bool AudioSource::muted() const {
    auto lock = lockState();
    return muted_;
}

void AudioSource::play() {
    auto lock = lockState();
    if (!clip_) return;
    if (playing_) {
        position_ = 0;
        if (stream_) stream_->seek(0);
    }
    playing_ = true;
}

void AudioSource::stop() {
    std::array<OneShot, kMaxOneShots> released;  // freed after the lock is released
    auto lock = lockState();
    playing_ = false;
    position_ = 0;
    if (stream_) stream_->seek(0);
    for (int i = 0; i < kMaxOneShots; ++i) {
        released[i] = std::move(oneShots_[i]);
        oneShots_[i] = OneShot{};
    }
}

bool AudioSource::isPlaying() const {
    auto lock = lockState();
    return playing_;
}

std::int64_t AudioSource::positionSamples() const {
    auto lock = lockState();
    return position_;
}

void AudioSource::setPositionSamples(std::int64_t position) {
    auto lock = lockState();
    const std::int64_t last = clip_ ? clip_->lengthSamples() - 1 : 0;
    position_ = std::clamp<std::int64_t>(position, 0, std::max<std::int64_t>(last, 0));
    if (stream_) stream_->seek(position_);
}

double AudioSource::positionSeconds() const {
    return static_cast<double>(positionSamples()) / kMixRate;
}

void AudioSource::setPositionSeconds(double seconds) {
    if (!(seconds > 0.0)) seconds = 0.0;  // also catches NaN
    // Beyond any clip's length the clamp applies anyway; this keeps the cast defined.
    seconds = std::min(seconds, AudioClip::kMaxSeconds * 1000.0);
    setPositionSamples(std::llround(seconds * kMixRate));
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!clip) return;
    if (!(volumeScale >= 0.0f) || std::isinf(volumeScale)) volumeScale = 0.0f;
    std::unique_ptr<ClipStream> stream = ClipStream::open(clip);  // opened outside the lock
    if (clip->streamed() && !stream) return;                      // nothing it could play
    auto lock = lockState();
    OneShot* slot = &oneShots_[0];
    for (OneShot& shot : oneShots_) {
        if (!shot.active) {
            slot = &shot;
            break;
        }
        if (shot.order < slot->order) slot = &shot;
    }
    slot->clip.swap(clip);  // a finished or replaced clip leaves with the parameter
    slot->stream.swap(stream);
    slot->position = 0;
    slot->scale = volumeScale;
    slot->order = nextOneShotOrder_++;
    slot->active = true;
}

int AudioSource::oneShotCount() const {
    auto lock = lockState();
    return static_cast<int>(std::count_if(oneShots_.begin(), oneShots_.end(),
                                          [](const OneShot& s) { return s.active; }));
}

void AudioSource::mixInto(float* out, int frames) {
    const float gain = muted_ ? 0.0f : volume_;
    if (playing_ && clip_) {
        std::int64_t done = 0;
        while (done < frames) {
            done += mixSpan(out + done * kMixChannels, *clip_, stream_.get(), position_,
                            frames - done, gain);
            if (position_ < clip_->lengthSamples()) continue;
            position_ = 0;
            if (stream_) stream_->seek(0);
            // An empty clip can't loop: it would never use up the frames.
            if (!loop_ || clip_->lengthSamples() == 0) {
                playing_ = false;
                break;
            }
        }
    }
    for (OneShot& shot : oneShots_) {
        if (!shot.active) continue;
        mixSpan(out, *shot.clip, shot.stream.get(), shot.position, frames, gain * shot.scale);
        if (shot.position >= shot.clip->lengthSamples()) shot.active = false;
    }
}

}  // namespace engine
