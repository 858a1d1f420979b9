#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace engine {

// Integers by string key, kept in a small text file ("prefs.txt") in one directory.
//
// The file is a version header, one `key=value` line per key (sorted, keys escaped so any key
// round-trips) and a trailing checksum line. Every write goes to "prefs.txt.tmp", is flushed to
// disk and then renamed over "prefs.txt", so a crash at any moment leaves either the old or the
// new file. A damaged file is never deleted or overwritten: it is renamed to
// "prefs.txt.damaged-<n>", reported once, and the store starts empty.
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
    bool isDirty() const { return dirty_; }

  private:
    void load();
    void moveAside(const std::string& problem);
    bool write();
    void report(const std::string& message) const;

    std::filesystem::path directory_;
    std::filesystem::path file_;
    Reporter reporter_;
    Observer observer_;
    std::map<std::string, int> values_;
    bool dirty_ = false;
    // After a failed write, wait for the next change or save instead of retrying every frame.
    bool holdRetry_ = false;
    // A failing disk is reported once, until a write succeeds again.
    bool writeFailureReported_ = false;
    // Set when a damaged file could not be moved aside: writing would destroy it.
    bool writesDisabled_ = false;
};

}  // namespace engine
