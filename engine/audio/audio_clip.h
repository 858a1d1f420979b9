// A sound ready to be mixed: either decoded into memory (interleaved float stereo at kMixRate)
// or, for long Ogg Vorbis music at the mix rate, kept compressed and streamed: every voice that
// plays it decodes its own way through the bytes (ClipStream), so a 34-second stem costs about
// 0.4 MB instead of 13 MB and nothing is decoded at load. Both kinds play sample for sample
// alike. Clips are immutable and shared (std::shared_ptr<const AudioClip>), so any number of
// sources and one-shot voices can play the same clip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
    /// Ogg Vorbis stereo at the mix rate this long or longer is streamed instead of decoded.
    static constexpr double kStreamFromSeconds = 8.0;

    /// Loads a WAV or Ogg Vorbis file (told apart by content, not by extension).
    static AudioClipLoad loadFile(const std::string& path);
    /// Loads a WAV or Ogg Vorbis file image; `name` stands for the file in the clip and errors.
    static AudioClipLoad loadMemory(const void* data, std::size_t size, const std::string& name);
    /// The same for a file image the clip may take over: a streamed clip keeps these very bytes
    /// instead of a copy (a level's music is megabytes).
    static AudioClipLoad loadBytes(std::vector<unsigned char> bytes, const std::string& name);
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
    /// Interleaved left/right samples, 2 * lengthSamples() of them; null for a streamed clip.
    const float* data() const { return streamed() ? nullptr : samples_.data(); }
    /// True when the clip is decoded as it plays (see ClipStream).
    bool streamed() const { return !encoded_.empty(); }
    /// A streamed clip's Ogg Vorbis bytes (empty otherwise).
    const unsigned char* encodedData() const { return encoded_.data(); }
    /// Size of encodedData() in bytes.
    std::size_t encodedSize() const { return encoded_.size(); }

  private:
    // Both loaders: `keep` gives the bytes a streamed clip holds.
    static AudioClipLoad load(const unsigned char* bytes, std::size_t size, const std::string& name,
                              const std::function<std::vector<unsigned char>()>& keep);
    AudioClip(std::vector<float> interleaved, std::string name);
    AudioClip(std::vector<unsigned char> encoded, std::int64_t lengthSamples, std::string name);

    std::vector<float> samples_;
    std::vector<unsigned char> encoded_;
    std::int64_t lengthSamples_ = 0;
    std::string name_;
};

}  // namespace engine
