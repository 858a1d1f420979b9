/*
 * Runs the mixer over a block of memory as fast as it will go, then hands the whole sound to
 * writeWavFile().
 */
#include "engine/audio/offline_render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_format.h"

namespace engine {

bool renderMixerToWav(Mixer& mixer, double seconds, const std::string& path, WavSampleFormat format,
                      std::string& error) {
    // Checked before anything is allocated, since the length sets the size of the buffer.
    if (!std::isfinite(seconds) || seconds < 0.0 || seconds > AudioClip::kMaxSeconds) {
        error = path + ": cannot render " + std::to_string(seconds) + " seconds of sound (0 to " +
                std::to_string(static_cast<int>(AudioClip::kMaxSeconds)) + " are possible)";
        return false;
    }
    const std::int64_t frames = std::llround(seconds * kMixRate);
    std::vector<float> sound(static_cast<std::size_t>(frames) * kMixChannels);
    // Mix in device-sized blocks, as playback would.
    constexpr std::int64_t kBlock = 1024;
    for (std::int64_t done = 0; done < frames; done += kBlock) {
        // The last block may be short: 2500 frames are mixed as 1024, 1024 and 452, so the sources
        // advance by exactly the length asked for.
        const int n = static_cast<int>(std::min(kBlock, frames - done));
        mixer.mix(sound.data() + done * kMixChannels, n);
    }
    // Zero seconds gives a valid file with a header and no samples.
    return writeWavFile(path, sound.data(), frames, kMixChannels, kMixRate, format, error);
}

}  // namespace engine
