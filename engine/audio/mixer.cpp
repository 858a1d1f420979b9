#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/audio_format.h"
#include "engine/audio/audio_source.h"

namespace engine {

namespace {
// Room for every source a scene is likely to have, so registering rarely reallocates.
constexpr std::size_t kReservedSources = 64;
// The limiter's recovery per sample frame toward a gain of 1.
// In double: a float gain would stall a little under 1, where each step rounds away.
const double kReleasePerFrame =
    1.0 - std::exp(-1.0 / (double{Mixer::kLimiterReleaseSeconds} * kMixRate));
// Near enough to 1 to count as released (float steps would otherwise never arrive).
constexpr double kLimiterSettled = 0.99999;
}  // namespace

Mixer::Mixer() {
    sources_.reserve(kReservedSources);
}

Mixer::~Mixer() {
    std::lock_guard lock(mutex_);
    for (AudioSource* source : sources_) source->mixer_ = nullptr;
    sources_.clear();
}

void Mixer::registerSource(AudioSource* source) {
    if (!source || source->mixer_ == this) return;
    if (source->mixer_) source->mixer_->unregisterSource(source);
    std::lock_guard lock(mutex_);
    sources_.push_back(source);
    source->mixer_ = this;
}

void Mixer::unregisterSource(AudioSource* source) {
    if (!source || source->mixer_ != this) return;
    std::lock_guard lock(mutex_);
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
    source->mixer_ = nullptr;
}

bool Mixer::isRegistered(const AudioSource* source) const {
    return source && source->mixer_ == this;
}

int Mixer::sourceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(sources_.size());
}

void Mixer::replaceSource(AudioSource* from, AudioSource* to) {
    std::replace(sources_.begin(), sources_.end(), from, to);
}

void Mixer::setMasterGain(float gain) {
    if (!(gain >= 0.0f) || std::isinf(gain)) gain = 0.0f;
    std::lock_guard lock(mutex_);
    masterGain_ = gain;
}

float Mixer::masterGain() const {
    std::lock_guard lock(mutex_);
    return masterGain_;
}

void Mixer::mix(float* out, int frames) {
    if (!out || frames <= 0) return;
    const std::size_t count = static_cast<std::size_t>(frames) * kMixChannels;
    std::memset(out, 0, count * sizeof(float));
    std::lock_guard lock(mutex_);
    for (AudioSource* source : sources_) source->mixInto(out, frames);
    const float master = masterGain_;
    double limiter = limiterGain_;
    for (std::size_t i = 0; i < count; i += kMixChannels) {
        float peak = 0.0f;
        for (int c = 0; c < kMixChannels; ++c)
            peak = std::max(peak, std::fabs(out[i + c] * master));
        if (peak * limiter > kLimiterCeiling) limiter = double{kLimiterCeiling} / peak;  // at once
        const float gain = master * static_cast<float>(limiter);
        for (int c = 0; c < kMixChannels; ++c)
            out[i + c] = std::clamp(out[i + c] * gain, -kLimiterCeiling, kLimiterCeiling);
        limiter += (1.0 - limiter) * kReleasePerFrame;
        if (limiter > kLimiterSettled) limiter = 1.0;  // back to passing the mix untouched
    }
    limiterGain_ = limiter;
}

double Mixer::limiterGain() const {
    std::lock_guard lock(mutex_);
    return limiterGain_;
}

std::unique_lock<std::recursive_mutex> Mixer::hold() const {
    return std::unique_lock<std::recursive_mutex>(mutex_);
}

}  // namespace engine
