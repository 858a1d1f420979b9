// Decodes a streamed clip (Ogg Vorbis kept compressed in memory) a little at a time, as a
// source plays it. Each playing voice has its own stream over the shared clip.
//
// A stream is made and moved on the main thread; addTo() runs in the mixer, under its lock.
// Decoding allocates nothing: the decoder's tables are made when the stream opens and the
// samples go through a buffer the stream owns.
//
// A silent stream (gain 0: a muted music stem) is not decoded: it only counts its place, and
// the decoder seeks there, to the sample, when it is heard again. Seeks wait the same way, so a
// muted stem that loops costs nothing until it is unmuted.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct stb_vorbis;

namespace engine {

class AudioClip;

class ClipStream {
  public:
    /// Opens a decoder at the start of a streamed clip; null when the clip is not streamed or
    /// its data cannot be opened (it was checked when loaded, so this is rare).
    static std::unique_ptr<ClipStream> open(std::shared_ptr<const AudioClip> clip);
    ~ClipStream();
    ClipStream(const ClipStream&) = delete;
    ClipStream& operator=(const ClipStream&) = delete;

    /// Adds `frames` decoded samples times `gain` to out[2 * frames] and moves on by exactly
    /// that many (at gain 0 without decoding); a stream that fails or ends early gives
    /// silence for the rest.
    void addTo(float* out, std::int64_t frames, float gain);
    /// Goes to that sample (0 is the start), exactly, when it is next heard.
    void seek(std::int64_t position);

  private:
    explicit ClipStream(std::shared_ptr<const AudioClip> clip);

    std::shared_ptr<const AudioClip> clip_;  // holds the compressed bytes the decoder reads
    stb_vorbis* decoder_ = nullptr;
    std::vector<float> buffer_;   // one chunk of decoded stereo samples
    std::int64_t position_ = 0;   // the next sample to put out
    bool decoderBehind_ = false;  // the decoder is not at position_: seek before decoding
};

}  // namespace engine
