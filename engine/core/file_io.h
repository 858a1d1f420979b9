// Reading and writing whole files with every step checked: reads stop at a size fitting the
// file's kind (a FIFO or a device is never read until memory runs out), and writes land in
// full or not at all (a temporary name of this process, flushed to disk, then renamed).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::files {

// The largest file the game reads, by kind. Each is far above anything the game writes or
// ships (the largest map is a quarter of a megabyte, a music stem under seven megabytes).
inline constexpr std::size_t kMiB = std::size_t{1} << 20;
inline constexpr std::size_t kTextContentLimit = 16 * kMiB;  // scenes, prefabs, maps, data
inline constexpr std::size_t kImageLimit = 64 * kMiB;        // PNG files
inline constexpr std::size_t kSoundLimit = 256 * kMiB;       // WAV and Ogg files
inline constexpr std::size_t kReplayLimit = 16 * kMiB;       // recorded input
inline constexpr std::size_t kSaveFileLimit = 1 * kMiB;      // saved progress and settings

/// Why a whole-file read failed.
enum class ReadFailure {
    Missing,     // there is no such file
    Unreadable,  // it exists but cannot be opened or read (permission, a folder, I/O error)
    TooLarge,    // it holds more than the limit
};

/// What went wrong in a read: the kind and one line of text ("Permission denied").
struct ReadError {
    ReadFailure failure;
    std::string reason;
};

/// Reads a whole file of at most `limit` bytes into `out`; on failure returns what went wrong.
std::optional<ReadError> readLimited(const std::filesystem::path& file, std::size_t limit,
                                     std::string& out);

/// "larger than 16 MiB": the reason given for a file past its limit.
std::string tooLargeReason(std::size_t limit);

/// Writes `bytes` as the whole new content of `target`: into a temporary file in the same
/// folder whose name no other process uses, flushed to disk, renamed over the target, and the
/// folder synced. A target that exists must be a plain file. On failure nothing is left behind
/// and the old target is intact; returns what failed, naming the file.
std::optional<std::string> writeAtomically(const std::filesystem::path& target,
                                           std::string_view bytes);

/// Whether a temporary file of writeAtomically for `target` is what `candidate` names.
bool isTemporaryOf(const std::filesystem::path& target, const std::filesystem::path& candidate);

}  // namespace engine::files
