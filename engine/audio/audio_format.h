// The one sample format every clip is decoded to and the mixer runs at, so that mixing never
// resamples or converts.
#pragma once

namespace engine {

/// Samples per second of every clip and of the mixer's output.
inline constexpr int kMixRate = 48000;
/// Interleaved left, right.
inline constexpr int kMixChannels = 2;

}  // namespace engine
