// Renders a mixer into a WAV file faster than real time, for tools (music stems, previews) and
// for tests that listen to the result.
#pragma once

#include <string>

#include "engine/audio/mixer.h"
#include "engine/audio/wav_writer.h"

namespace engine {

/// Mixes `seconds` of sound (rounded to the nearest sample) from `mixer`, advancing its sources
/// as playback would, and writes it as a stereo WAV at kMixRate; on failure returns false and
/// sets `error` to a message naming the file.
bool renderMixerToWav(Mixer& mixer, double seconds, const std::string& path, WavSampleFormat format,
                      std::string& error);

}  // namespace engine
