#include "engine/audio/audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/audio/audio_format.h"

namespace engine {

namespace {
// One advance() mixes at most this much; a longer stall (a debugger break) is not worth
// rendering minutes of sound nobody hears, and all sources still skip by the same amount.
constexpr double kMaxAdvanceSeconds = 60.0;
// Sample counts within this of a whole number are that number: 1/60 s is 800 samples even
// though 1/60 is not exact in binary.
constexpr double kSampleRoundingSlack = 1e-6;
}  // namespace

AudioDevice::AudioDevice(bool headless) : scratch_(kDeviceBufferSamples * kMixChannels) {
    if (headless) {
        fallbackReason_ = "headless";
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        fallbackReason_ = std::string("no audio subsystem: ") + SDL_GetError();
        return;
    }
    audioSubsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_F32SYS;
    want.channels = kMixChannels;
    want.samples = kDeviceBufferSamples;
    want.callback = &AudioDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts if the hardware wants another format, so the mixer
    // always sees exactly float stereo at kMixRate.
    deviceId_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (deviceId_ == 0) {
        // The subsystem stays until the device goes, at shutdown: quitting it joins the sound
        // system's device-watching thread, which (ALSA without a sound card) sleeps in steps of
        // 100 ms, and here that wait would sit between the player and the first frame.
        fallbackReason_ = std::string("no audio device: ") + SDL_GetError();
        return;
    }
    clock_ = Clock::Device;
    SDL_PauseAudioDevice(deviceId_, 0);
}

AudioDevice::~AudioDevice() {
    if (deviceId_ != 0) SDL_CloseAudioDevice(deviceId_);
    if (audioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::callback(void* self, unsigned char* stream, int bytes) {
    auto* device = static_cast<AudioDevice*>(self);
    device->mixer_.mix(reinterpret_cast<float*>(stream),
                       bytes / static_cast<int>(sizeof(float) * kMixChannels));
}

void AudioDevice::advance(double seconds) {
    if (clock_ != Clock::Game || !std::isfinite(seconds) || seconds <= 0.0) return;
    carriedSamples_ += std::min(seconds, kMaxAdvanceSeconds) * kMixRate;
    const double whole = std::floor(carriedSamples_ + kSampleRoundingSlack);
    carriedSamples_ -= whole;
    auto remaining = static_cast<std::int64_t>(whole);
    advancedSamples_ += remaining;
    const auto start = std::chrono::steady_clock::now();
    while (remaining > 0) {
        const int n = static_cast<int>(std::min<std::int64_t>(remaining, kDeviceBufferSamples));
        mixer_.mix(scratch_.data(), n);
        remaining -= n;
    }
    mixingSeconds_ +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace engine
