#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/storage/save_file.h"

namespace engine {

// Integers by string key, kept in a small text file ("prefs.txt") in one directory.
//
// The file is a version header, one `key=value` line per key (sorted, keys escaped so any key
// round-trips) and a trailing checksum line. It is written atomically and handled as a
// SaveFile when something is wrong with it:
// - damaged (bad text, wrong checksum, larger than a save file can be): kept aside as
//   "prefs.txt.damaged-<n>", reported once, the store starts empty;
// - unreadable (no permission, a folder in its place, an I/O error): left where it is,
//   reported once, and nothing is written this session, so the progress in it is not lost;
// - the folder used by another running copy (see SaveFolderLock): the progress is read, and
//   this copy writes nothing, saying so once.
// Each of these also leaves one short message for the player (playerNotice).
class SaveFolderLock;

class PreferenceStore {
  public:
    // Receives one human-readable message per problem (damaged file, failed write).
    using Reporter = std::function<void(const std::string& message)>;
    // Told about every setInt, changed or not.
    using Observer = std::function<void(const std::string& key, int value)>;

    static constexpr const char* kFileName = "prefs.txt";
    static constexpr const char* kHeader = "resolute-prefs 1";

    // Opens (creating if missing) `directory` and loads its preference file, if any. An empty
    // directory makes an in-memory store that never touches the disk.
    explicit PreferenceStore(std::filesystem::path directory, Reporter reporter = {});

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // The stored value, or `defaultValue` if the key was never set.
    int getInt(const std::string& key, int defaultValue) const;
    // Stores a value; it reaches the disk at the next flushIfDirty() or save().
    void setInt(const std::string& key, int value);
    // Whether the key holds a value.
    bool hasKey(const std::string& key) const;
    // Forgets every key (written at the next flush, like any other change).
    void deleteAll();
    // Writes the file now, whether or not anything changed.
    void save();
    // Writes the file if a value changed since the last write; the main loop calls this at the
    // end of every frame.
    void flushIfDirty();

    // Installs the hook told about every setInt.
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    // The file the store reads and writes.
    const std::filesystem::path& filePath() const { return file_; }
    // Whether a change is waiting to be written.
    bool isDirty() const { return saveFile_.isDirty(); }
    // Whether the last attempt to write the file failed (reported already).
    bool writeFailed() const { return saveFile_.writeFailed(); }
    // Whether this store writes nothing this session (another copy holds the folder, or the
    // file could neither be read nor kept aside).
    bool readOnly() const { return saveFile_.writesDisabled(); }
    // Whether another running copy of the game holds the save folder.
    bool sharedWithAnotherCopy() const { return sharedWithAnotherCopy_; }
    // The one short message the player should see about the saved progress (a damaged file
    // set aside, an unreadable file, another copy running), or "" when all is well.
    const std::string& playerNotice() const { return saveFile_.playerNotice(); }

  private:
    void load();
    void report(const std::string& message) const;

    std::filesystem::path directory_;
    std::filesystem::path file_;
    Reporter reporter_;
    Observer observer_;
    std::map<std::string, int> values_;
    SaveFile saveFile_;
    bool sharedWithAnotherCopy_ = false;
    std::unique_ptr<SaveFolderLock> lock_;
};

}  // namespace engine
