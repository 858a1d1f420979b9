// One copy of the game at a time writes a save folder: the first copy takes the folder's lock
// (a record lock on "save.lock", released by the system however the process ends) and a second
// copy started on the same folder reads the saved progress but writes none. Stores of one
// process on one folder share its lock, which is held while any of them lives.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

class SaveFolderLock {
  public:
    static constexpr const char* kFileName = "save.lock";

    /// Tries to take the lock of `folder` (which must exist); an empty folder is always held.
    explicit SaveFolderLock(const std::filesystem::path& folder);
    ~SaveFolderLock();
    SaveFolderLock(const SaveFolderLock&) = delete;
    SaveFolderLock& operator=(const SaveFolderLock&) = delete;

    /// True when this process may write the folder.
    bool held() const { return held_; }
    /// True when another running copy holds the lock (not set when locking is unsupported).
    bool heldElsewhere() const { return heldElsewhere_; }

  private:
    std::string key_;  // the folder in the process's table of locks; empty when not counted
    bool held_ = false;
    bool heldElsewhere_ = false;
};

}  // namespace engine
