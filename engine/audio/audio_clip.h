// A sound decoded into memory: interleaved float stereo at kMixRate, ready to be mixed as is.
// Clips are immutable and shared (std::shared_ptr<const AudioClip>), so any number of sources
// and one-shot voices can play the same clip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_format.h"

namespace engine {

class AudioClip;

/// Outcome of loading a clip: the clip, or a message naming the file and what is wrong.
struct AudioClipLoad {
    std::shared_ptr<const AudioClip> clip;  ///< null when loading failed
    std::string error;                      ///< "<file>: <what is wrong>" when loading failed

    /// True when a clip was loaded.
    explicit operator bool() const { return clip != nullptr; }
};

class AudioClip {
  public:
    /// Longest clip the loaders accept; a clip is held decoded in memory (about 23 MB a minute).
    static constexpr double kMaxSeconds = 600.0;

    /// Loads a WAV or Ogg Vorbis file (told apart by content, not by extension).
    static AudioClipLoad loadFile(const std::string& path);
    /// Loads a WAV or Ogg Vorbis file image; `name` stands for the file in the clip and errors.
    static AudioClipLoad loadMemory(const void* data, std::size_t size, const std::string& name);
    /// Wraps samples that are already interleaved stereo at kMixRate (generated sounds, tools);
    /// a trailing odd sample is dropped and non-finite samples become silence.
    static std::shared_ptr<const AudioClip> fromStereoSamples(std::vector<float> interleaved,
                                                              std::string name);

    /// The file (or given name) the clip came from.
    const std::string& name() const { return name_; }
    /// Length in samples per channel (frames) at kMixRate.
    std::int64_t lengthSamples() const { return lengthSamples_; }
    /// Length in seconds.
    double lengthSeconds() const { return static_cast<double>(lengthSamples_) / kMixRate; }
    /// Interleaved left/right samples, 2 * lengthSamples() of them.
    const float* data() const { return samples_.data(); }

  private:
    AudioClip(std::vector<float> interleaved, std::string name);

    std::vector<float> samples_;
    std::int64_t lengthSamples_ = 0;
    std::string name_;
};

}  // namespace engine
