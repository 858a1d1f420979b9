// A headless runtime with the audio service, and WAV files for content folders, shared by the
// tests of the audio components.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_service.h"
#include "engine/audio/audio_source_component.h"
#include "engine/audio/wav_writer.h"
#include "tests/engine/audio/audio_test_helpers.h"
#include "tests/support/test_runtime.h"

namespace engine::audio_test {

// The bytes of a float WAV at the mix rate holding a constant level, so what a scene source
// plays can be told exactly from the mix.
inline std::string constantWav(std::int64_t samples, float left, float right) {
    std::vector<float> data(static_cast<std::size_t>(samples) * 2);
    for (std::int64_t i = 0; i < samples; ++i) {
        data[2 * i] = left;
        data[2 * i + 1] = right;
    }
    const auto bytes =
        encodeWav(data.data(), samples, kMixChannels, kMixRate, WavSampleFormat::Float32);
    return std::string(bytes.begin(), bytes.end());
}

// A runtime over an optional content folder with the audio service installed.
struct AudioWorld {
    explicit AudioWorld(std::filesystem::path content = {}) : t(std::move(content)) {}

    // A source on a new root object, holding the clip.
    AudioSourceComponent* source(std::string name, std::shared_ptr<const AudioClip> clip,
                                 bool loop = false) {
        auto* s = t.rt.createObject(std::move(name))->addComponent<AudioSourceComponent>();
        s->setClip(std::move(clip));
        s->setLoop(loop);
        return s;
    }
    // Mixes samples straight from the service's mixer (advancing every source).
    std::vector<float> mix(int samples) { return mixSamples(audio.mixer(), samples); }

    testing_support::TestRuntime t;
    AudioService& audio = AudioService::install(t.rt);
};

// Asserts every left sample equals `left` and every right one its negative.
inline void expectLevel(const std::vector<float>& out, float left) {
    for (std::size_t i = 0; i < out.size(); i += 2) {
        ASSERT_EQ(out[i], left) << "sample " << i / 2;
        ASSERT_EQ(out[i + 1], -left) << "sample " << i / 2;
    }
}

}  // namespace engine::audio_test
