// Large buffers filled once at load time (decoded sounds, file images): backing them with huge
// pages where the system offers them spares most of the page faults of the first touch, which
// dominate the start of the game (tens of megabytes of decoded music).
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

/// Asks the system to back [data, data + bytes) with huge pages; a hint, ignored where unsupported.
void adviseHugePages(void* data, std::size_t bytes);

/// Resizes v to n elements; a large buffer is reserved and advised for huge pages before its
/// first touch. Same result as v.resize(n).
template <class T>
void resizeLarge(std::vector<T>& v, std::size_t n) {
    constexpr std::size_t kLargeBytes = std::size_t{4} << 20;
    if (n * sizeof(T) >= kLargeBytes && v.capacity() < n) {
        v.reserve(n);
        adviseHugePages(v.data(), n * sizeof(T));
    }
    v.resize(n);
}

}  // namespace engine
