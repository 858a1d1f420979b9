#include "engine/prefs/save_folder_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>

namespace engine {

namespace {
struct HeldLock {
    int fd = -1;
    int users = 0;
};
// The locks this process holds, by folder. A record lock belongs to the process, and closing
// any descriptor of its file drops it: each lock file is opened once, shared by the stores of
// the folder, and closed when the last of them goes.
std::map<std::string, HeldLock>& heldLocks() {
    static std::map<std::string, HeldLock> locks;
    return locks;
}
}  // namespace

SaveFolderLock::SaveFolderLock(const std::filesystem::path& folder) {
    held_ = true;
    if (folder.empty()) return;
    std::error_code ec;
    const std::string key = std::filesystem::weakly_canonical(folder, ec).string();
    auto& locks = heldLocks();
    if (auto it = locks.find(key); it != locks.end()) {
        ++it->second.users;
        key_ = key;
        return;
    }
    const int fd = ::open((folder / kFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A folder where no lock file can be made cannot be written either: the stores find that
    // out themselves and say so.
    if (fd < 0) return;
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &whole) == 0) {
        locks[key] = HeldLock{fd, 1};
        key_ = key;
        return;
    }
    const int error = errno;
    ::close(fd);
    // Any other failure is a file system without locks: one writer is assumed, as before.
    if (error == EACCES || error == EAGAIN) {
        held_ = false;
        heldElsewhere_ = true;
    }
}

SaveFolderLock::~SaveFolderLock() {
    if (key_.empty()) return;
    auto& locks = heldLocks();
    auto it = locks.find(key_);
    if (it == locks.end() || --it->second.users > 0) return;
    ::close(it->second.fd);
    locks.erase(it);
}

}  // namespace engine
