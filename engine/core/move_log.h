// Lists of objects whose world placement may have changed, one list per consumer (the physics
// step, the renderer's culling): instead of checking every object each frame, a consumer looks
// at the few that moved since it last cleared its list.
//
// An object is listed when its own transform or an ancestor's is written with a different value,
// or when it is moved under another parent (the whole subtree, each object once per list), and
// when its layer changes (what sees it or collides with it may change with it). New
// objects are not listed (their consumers find them through Runtime::graphVersion()); a
// destroyed object leaves every list at once. Listed objects may be inactive or of no interest
// to a consumer: consumers skip what they do not track.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class GameObject;

class MoveLog {
  public:
    /// At most this many lists per runtime (each transform keeps its place in every list).
    static constexpr int kMaxLogs = 8;

    MoveLog(const MoveLog&) = delete;
    MoveLog& operator=(const MoveLog&) = delete;

    /// The objects whose world placement (or layer) may have changed since the last clear(),
    /// each once.
    std::span<GameObject* const> moved() const { return moved_; }
    /// Empties the list (its capacity stays: no allocation per frame).
    void clear();

  private:
    // The runtime makes the lists and feeds them as transforms are written and objects go.
    friend class Runtime;
    explicit MoveLog(int slot) : slot_(slot) {}
    void list(GameObject& object);    // unless it is listed already
    void unlist(GameObject& object);  // if it is listed

    int slot_;
    std::vector<GameObject*> moved_;
};

}  // namespace engine
