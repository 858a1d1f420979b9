/*
 * Connects a runtime's sound sources to its output. Construction opens the device and registers
 * the sources already enabled; after that, each late frame passes the elapsed unscaled time to the
 * device. Volume, registration and locking go straight to the device's mixer, so no second copy of
 * that state is kept here.
 */
#include "engine/audio/audio_service.h"

#include <algorithm>
#include <vector>

#include "engine/audio/audio_source_component.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace engine {

// device_ must be declared before mixer_, which refers into it. Starting from the current time
// keeps the first frame from mixing time that passed before the service existed.
AudioService::AudioService(Runtime& runtime)
    : runtime_(runtime),
      device_(runtime.application().headless),
      mixer_(device_.mixer()),
      lastUnscaledTime_(runtime.time().unscaledTime()) {
    if (device_.clock() == AudioDevice::Clock::Game) {
        log::info("audio: no output device (" + device_.fallbackReason() +
                  "); sound runs on the game clock and is not heard");
    }
    std::vector<AudioSourceComponent*> found;
    runtime_.visitObjects([&found](GameObject& o) {
        o.getComponents(found);
        return true;
    });
    for (AudioSourceComponent* c : found)
        if (c->isActiveAndEnabled()) addSource(c->source_);
}

AudioService& AudioService::install(Runtime& runtime) {
    if (auto* existing = runtime.service<AudioService>()) return *existing;
    return runtime.addService(std::make_unique<AudioService>(runtime));
}

void AudioService::onLateFrame() {
    // The difference of the double clock, not the float frame step: over a long run the
    // float steps would drift from the time that really passed.
    const double now = runtime_.time().unscaledTime();
    device_.advance(now - lastUnscaledTime_);
    // Moves on even when advance() caps the step: after a 90 s stall, 60 s are mixed and the other
    // 30 s dropped, not caught up later.
    lastUnscaledTime_ = now;
}

void AudioService::setMasterVolume(float volume) {
    if (!(volume >= 0.0f)) volume = 0.0f;  // also catches NaN
    mixer_.setMasterGain(std::min(volume, 1.0f));
}

float AudioService::masterVolume() const {
    return mixer_.masterGain();
}

void AudioService::addSource(AudioSource& source) {
    mixer_.registerSource(&source);
}

// The mutex is recursive, so the thread holding this lock can take it again without deadlock.
std::unique_lock<std::recursive_mutex> AudioService::holdMix() const {
    return mixer_.hold();
}

}  // namespace engine
