// A seedable uniform random source (splitmix64 / xoshiro256**), identical on every platform so
// headless runs with the same seed are reproducible.
#pragma once

#include <cstdint>

namespace engine {

class Random {
  public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    /// Restarts the sequence from a seed.
    void reseed(std::uint64_t seed);
    /// The next raw 64-bit value.
    std::uint64_t next();
    /// Uniform float in [0, 1).
    float value();
    /// Uniform float between a and b, inclusive of both ends, whichever is larger.
    float range(float a, float b);

  private:
    std::uint64_t s_[4];
};

}  // namespace engine
