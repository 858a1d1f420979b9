/*
 * Reads and writes whole files through POSIX descriptors; an empty optional means success, a
 * filled one says what failed. A read checks the limit twice, against the size the system reports
 * and against the bytes that really arrive. A write goes to a temporary file beside the target,
 * and its steps must stay in order: write, flush, close, rename, sync the folder. The mark in the
 * temporary name is shared with the function that recognises such files later.
 */
#include "engine/core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace engine::files {

namespace {
std::string errnoText(int error) {
    return std::generic_category().message(error);
}

// Distinguishes temporary files of one process: two writes in flight never share a name.
std::atomic<unsigned> temporaryCounter{0};

constexpr std::string_view kTemporaryMark = ".tmp-";
}  // namespace

std::string tooLargeReason(std::size_t limit) {
    // A limit of 1048576 gives "1 MiB", one of 1000 gives "1000 bytes".
    if (limit % kMiB == 0) return "larger than " + std::to_string(limit / kMiB) + " MiB";
    return "larger than " + std::to_string(limit) + " bytes";
}

std::optional<ReadError> readLimited(const std::filesystem::path& file, std::size_t limit,
                                     std::string& out) {
    out.clear();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        return ReadError{
            e == ENOENT || e == ENOTDIR ? ReadFailure::Missing : ReadFailure::Unreadable,
            errnoText(e)};
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            ::close(fd);
            return ReadError{ReadFailure::Unreadable, "it is a folder"};
        }
        if (S_ISREG(info.st_mode)) {
            // Refuses an oversized file before any byte is read or any memory reserved.
            if (static_cast<unsigned long long>(info.st_size) > limit) {
                ::close(fd);
                return ReadError{ReadFailure::TooLarge, tooLargeReason(limit)};
            }
            out.reserve(static_cast<std::size_t>(info.st_size));
        }
    }
    // Pipes and devices tell no size: read until the end or one byte past the limit.
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the call before any data came: try again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Kept before close, which may overwrite errno.
            const int e = errno;
            ::close(fd);
            out.clear();
            return ReadError{ReadFailure::Unreadable, errnoText(e)};
        }
        if (n == 0) break;
        // Checked before appending, so `out` never holds more than the limit, and a file of
        // exactly `limit` bytes passes. Regular files need this too: they can grow after fstat.
        if (out.size() + static_cast<std::size_t>(n) > limit) {
            ::close(fd);
            out.clear();
            // clear() keeps the capacity, which may be near the limit by now.
            out.shrink_to_fit();
            return ReadError{ReadFailure::TooLarge, tooLargeReason(limit)};
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return std::nullopt;
}

std::optional<std::string> writeAtomically(const std::filesystem::path& target,
                                           std::string_view bytes) {
    // Renaming over a device or a folder would replace it rather than write into it.
    struct stat existing {};
    // A target that does not exist makes stat fail and goes on to be created.
    if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return target.string() + " is not a plain file";
    std::filesystem::path tmp = target;
    // For "save.dat" in process 4321 the first write uses "save.dat.tmp-4321-0", the next ends in
    // "-1".
    tmp += std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" +
           std::to_string(temporaryCounter.fetch_add(1));
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot create " + tmp.string() + ": " + errnoText(errno);
    // Builds the message first, because close and unlink may change errno. `open` is false once
    // close has been called: the descriptor must not be closed twice.
    auto fail = [&](const char* step, bool open) {
        std::string message = std::string(step) + " " + tmp.string() + ": " + errnoText(errno);
        if (open) ::close(fd);
        ::unlink(tmp.c_str());
        return message;
    };
    // One write may take only part of the bytes, so `done` moves on by what was accepted. Empty
    // input skips the loop and yields an empty file.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("cannot write", true);
        done += static_cast<std::size_t>(n);
    }
    // Flushed before the rename, or a crash could leave the target's name on incomplete data.
    if (::fsync(fd) != 0) return fail("cannot flush", true);
    if (::close(fd) != 0) return fail("cannot close", false);
    if (::rename(tmp.c_str(), target.c_str()) != 0) return fail("cannot rename", false);
    std::filesystem::path folder = target.parent_path();
    // A bare file name has no parent path; its folder is the current one.
    if (folder.empty()) folder = ".";
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        // Some file systems refuse to sync a folder; the data itself is safe by then.
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

// Compares file names only, so the caller must pick candidates from the target's own folder.
bool isTemporaryOf(const std::filesystem::path& target, const std::filesystem::path& candidate) {
    const std::string name = candidate.filename().string();
    const std::string prefix = target.filename().string() + std::string(kTemporaryMark);
    // The name the game used before temporary names carried the process.
    return name.starts_with(prefix) || name == target.filename().string() + ".tmp";
}

}  // namespace engine::files
