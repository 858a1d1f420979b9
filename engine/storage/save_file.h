// One save-like file of the player's (saved progress, settings): what to do when it is missing,
// damaged or out of reach, and how a new content reaches the disk.
//
// - Writes are atomic (files::writeAtomically): a crash at any moment leaves the old or the new
//   file. Temporary files of writes cut short are removed when the file is opened for writing.
// - Damaged (the owner could not parse it, or it is larger than a save file can be): never
//   deleted or overwritten; renamed (or, where renaming fails, copied) to "<name>.damaged-<n>",
//   reported once, and the owner starts from its defaults. If it can be neither renamed nor
//   copied, nothing is written this session.
// - Unreadable (no permission, a folder in its place, an I/O error): not damaged, only out of
//   reach; left where it is, reported once, and nothing is written this session.
// - A failed write is reported once until a write succeeds again, and is retried at the next
//   change or save instead of every frame.
// Each problem also leaves one short message for the player (playerNotice).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class SaveFile {
  public:
    /// Receives one human-readable message per problem.
    using Reporter = std::function<void(const std::string& message)>;

    /// How the owner's reports and notices put what the file holds and what the game does
    /// without it; each is completed by the file's name and the problem.
    struct Wording {
        std::string tooLargeFor;          // "saved progress": "…, too large for saved progress"
        std::string whatIsSaved;          // "preferences": "cannot save preferences to …"
        std::string unreadableOutcome;    // "; it is left as it is" + this
        std::string keptAsideOutcome;     // "; kept it as … and " + this
        std::string notKeptAsideOutcome;  // "; it could not be kept aside (…), so " + this
        std::string noticeSubject;        // "Saved progress": "… cannot be read (…): "
        std::string noticeFallback;       // "playing without it" + ", and nothing is saved."
        std::string damagedNotice;        // the notice when it could not be kept aside
        std::string setAsideNotice;       // the notice when it was kept aside
    };

    /// The file `fileName` in `directory`; an empty directory keeps everything in memory and
    /// never touches the disk.
    SaveFile(std::filesystem::path directory, std::string_view fileName, Wording wording,
             Reporter reporter);

    /// Removes temporary files of this file's writes cut short before their rename; only safe
    /// while no other copy of the game writes the folder.
    void removeLeftovers() const;
    /// The whole file, or nothing when there is none, it is unreadable or too large (handled
    /// and reported as above).
    std::optional<std::string> read();
    /// Keeps the damaged file aside and reports `problem` ("file:line: what") once.
    void setAside(const std::string& problem);
    /// Writes nothing more this session, leaving `notice` for the player.
    void disableWrites(std::string notice);

    /// Records that the owner's content changed; it reaches the disk at the next flush.
    void markChanged() {
        dirty_ = true;
        holdRetry_ = false;
    }
    /// Whether a flush would write: a change waits and no failed write is held back.
    bool wantsFlush() const { return dirty_ && !holdRetry_; }
    /// Writes `bytes` as the file's whole content now.
    void save(std::string_view bytes);

    /// The file read and written.
    const std::filesystem::path& path() const { return file_; }
    /// Whether a change is waiting to be written.
    bool isDirty() const { return dirty_; }
    /// Whether the last attempt to write the file failed (reported already).
    bool writeFailed() const { return writeFailureReported_; }
    /// Whether nothing is written this session.
    bool writesDisabled() const { return writesDisabled_; }
    /// The one short message the player should see about the file, or "" when all is well.
    const std::string& playerNotice() const { return playerNotice_; }

  private:
    bool write(std::string_view bytes);
    void report(const std::string& message) const;

    std::filesystem::path directory_;
    std::filesystem::path file_;
    Wording wording_;
    Reporter reporter_;
    bool dirty_ = false;
    bool holdRetry_ = false;
    bool writeFailureReported_ = false;
    bool writesDisabled_ = false;
    std::string playerNotice_;
};

}  // namespace engine
