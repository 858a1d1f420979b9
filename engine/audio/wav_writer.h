// Writes float samples as a WAV file: 16-bit PCM for anything that plays sound, or 32-bit float
// when the exact samples must survive (tests, intermediate renders).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class WavSampleFormat { Pcm16, Float32 };

/// The bytes of a WAV file holding `frames` interleaved frames of `channels` samples; PCM
/// samples are clamped to -1..1. Empty if the sound is too long for a WAV file or the layout
/// is unusable (channels or rate below 1).
std::vector<unsigned char> encodeWav(const float* interleaved, std::int64_t frames, int channels,
                                     int sampleRate, WavSampleFormat format);

/// Writes encodeWav's bytes to `path`; on failure returns false and sets `error` to a message
/// naming the file and what went wrong.
bool writeWavFile(const std::string& path, const float* interleaved, std::int64_t frames,
                  int channels, int sampleRate, WavSampleFormat format, std::string& error);

}  // namespace engine
