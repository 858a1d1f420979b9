// Small clips and a scratch folder shared by the audio tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"

namespace engine::audio_test {

// A constant clip: every left sample `left`, every right sample `right`.
inline std::shared_ptr<const AudioClip> constantClip(std::int64_t samples, float left,
                                                     float right) {
    std::vector<float> data(static_cast<std::size_t>(samples) * 2);
    for (std::int64_t i = 0; i < samples; ++i) {
        data[2 * i] = left;
        data[2 * i + 1] = right;
    }
    return AudioClip::fromStereoSamples(std::move(data), "constant");
}

// A clip whose every sample differs, so the output tells which sample was played: left is
// rampValue(i), right its negative.
inline float rampValue(std::int64_t i) {
    return static_cast<float>(i % 1000 + 1) / 2048.0f;
}

inline std::shared_ptr<const AudioClip> rampClip(std::int64_t samples) {
    std::vector<float> data(static_cast<std::size_t>(samples) * 2);
    for (std::int64_t i = 0; i < samples; ++i) {
        data[2 * i] = rampValue(i);
        data[2 * i + 1] = -rampValue(i);
    }
    return AudioClip::fromStereoSamples(std::move(data), "ramp");
}

// Mixes `samples` samples per channel and returns them interleaved.
inline std::vector<float> mixSamples(Mixer& mixer, int samples) {
    std::vector<float> out(static_cast<std::size_t>(samples) * 2, 99.0f);
    mixer.mix(out.data(), samples);
    return out;
}

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "resolute-audio-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // A path inside the folder.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    bool ok() const { return !path_.empty(); }

  private:
    std::filesystem::path path_;
};

}  // namespace engine::audio_test
