/*
 * Adds a compressed clip to a mix chunk by chunk, keeping two places: position_, where the voice
 * should be, and the decoder's own. Silence and seeks move only position_ and set decoderBehind_;
 * the next audible addTo() brings the decoder there before it decodes.
 */
#include "engine/audio/clip_stream.h"

#include <algorithm>
#include <limits>
#include <utility>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include "engine/audio/audio_clip.h"

namespace engine {

namespace {
// Frames decoded per call into the stream's buffer: a device callback asks for 512 to 4096.
constexpr int kChunkFrames = 2048;
}  // namespace

std::unique_ptr<ClipStream> ClipStream::open(std::shared_ptr<const AudioClip> clip) {
    if (!clip || !clip->streamed()) return nullptr;
    std::unique_ptr<ClipStream> stream(new ClipStream(std::move(clip)));
    // The constructor cannot report a failed open, so it shows here as a null decoder, which the
    // destructor accepts.
    if (!stream->decoder_) return nullptr;
    return stream;
}

ClipStream::ClipStream(std::shared_ptr<const AudioClip> clip) : clip_(std::move(clip)) {
    int error = 0;
    decoder_ = stb_vorbis_open_memory(clip_->encodedData(), static_cast<int>(clip_->encodedSize()),
                                      &error, nullptr);
    buffer_.resize(std::size_t(kChunkFrames) * kMixChannels);
}

ClipStream::~ClipStream() {
    if (decoder_) stb_vorbis_close(decoder_);
}

void ClipStream::addTo(float* out, std::int64_t frames, float gain) {
    // Written as a negation so that a NaN gain counts as silent too.
    if (!(gain > 0.0f)) {
        position_ += frames;
        decoderBehind_ = true;
        return;
    }
    if (decoderBehind_) {
        decoderBehind_ = false;
        if (position_ <= 0) {
            stb_vorbis_seek_start(decoder_);
        } else {
            // The decoder takes an unsigned sample number, so a larger position is capped rather
            // than wrapped round to an early one.
            const auto limit = static_cast<std::int64_t>(std::numeric_limits<unsigned>::max());
            // Past the end the decoder gives nothing, which is the silence due there.
            stb_vorbis_seek(decoder_, static_cast<unsigned>(std::min(position_, limit)));
        }
    }
    // Counted in full before decoding, so the early return below still leaves the voice in step
    // with the mixer.
    position_ += frames;
    while (frames > 0) {
        // 5000 frames are decoded as 2048, 2048 and 904.
        const int want = static_cast<int>(std::min<std::int64_t>(frames, kChunkFrames));
        // The length passed is in floats over both channels, but the result counts samples per
        // channel.
        const int got = stb_vorbis_get_samples_float_interleaved(
            decoder_, kMixChannels, buffer_.data(), want * kMixChannels);
        if (got <= 0) return;  // damaged or shorter than its header said: the rest is silence
        const int n = got * kMixChannels;
        for (int i = 0; i < n; ++i) out[i] += buffer_[i] * gain;
        out += std::size_t(got) * kMixChannels;
        frames -= got;
    }
}

void ClipStream::seek(std::int64_t position) {
    position_ = std::max<std::int64_t>(position, 0);
    decoderBehind_ = true;
}

}  // namespace engine
