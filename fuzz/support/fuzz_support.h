// Shared pieces of the loader fuzz targets: a scratch content root per fuzzing process (a copy
// of the project's content, so inputs can name real prefabs, sprites and clips), quiet logging, and
// a check that aborts the run when a loader breaks its own promise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

/// The scratch content root of this process: a copy of the project's content/ (targets write
/// their inputs into scenes/, prefabs/fuzz/ and levels/). Made on first use, removed at exit.
const std::filesystem::path& contentRoot();

/// A scratch folder of this process outside the content root (save folders, preference files).
const std::filesystem::path& scratchDir();

/// The input as text.
inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// Writes bytes to a file (creating its folder); aborts when the disk refuses.
void writeFile(const std::filesystem::path& file, std::string_view bytes);

/// Reads a whole file; empty when it is missing.
std::string readFile(const std::filesystem::path& file);

/// Turns engine logging to stderr off and SDL to its dummy drivers (once). With
/// RESOLUTE_FUZZ_VERBOSE set, logging stays on and note() prints (to check the seeds).
void quiet();

/// Prints why an input was refused when RESOLUTE_FUZZ_VERBOSE is set.
void note(const std::string& what);

/// Aborts with a message when a loader broke a promise of its contract; libFuzzer keeps the
/// input that did it.
[[noreturn]] void broken(const std::string& what);

}  // namespace fuzz

#define FUZZ_CHECK(cond, what)                                           \
    do {                                                                 \
        if (!(cond)) ::fuzz::broken(std::string(#cond) + ": " + (what)); \
    } while (0)
