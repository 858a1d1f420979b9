// What the two comics share: starting a page's animation and scheduling the steps, each at its
// own delay from the start of the scene.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace comic_pages {

/// Which of a comic's steps have run: each runs once, whether its time came or the player
/// skipped to it.
class Steps {
  public:
    /// Marks step i (0-based) as run; false when it had run already.
    bool take(int i);
    /// The step that comes next in time: the not yet run one of the smallest delay (the
    /// earlier step of two equal delays); -1 when every step has run.
    int next(const std::vector<float>& delays, int steps) const;
    /// Whether a skip already happened in this frame (confirm and jump may share a button).
    bool skippedIn(std::int64_t frame);

    /// Steps a comic can have: one bit each of the set of steps run.
    static constexpr int kMaxSteps = 32;

  private:
    std::uint32_t done_ = 0;
    std::int64_t skipFrame_ = -1;
};

/// Enables the animator of comics[index]; a missing page or animator is reported.
void showPage(engine::Component& comic, const std::vector<engine::GameObject*>& comics, int index);

/// Schedules the operations "part1" ... "part<steps>" after delays[0] ... (each counted from
/// now); a step without a delay, or a page step without its page, is reported and left out.
void schedule(engine::Component& comic, const std::vector<engine::GameObject*>& comics,
              const std::vector<float>& delays, int pages, int steps);

}  // namespace comic_pages
