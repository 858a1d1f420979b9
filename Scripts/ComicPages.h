// What the two comics share: starting a page's animation and scheduling the steps, each at its
// own delay from the start of the scene.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"

namespace comic_pages {

/// Enables the animator of comics[index]; a missing page or animator is reported.
void showPage(engine::Component& comic, const std::vector<engine::GameObject*>& comics, int index);

/// Schedules the operations "part1" ... "part<steps>" after delays[0] ... (each counted from
/// now); a step without a delay, or a page step without its page, is reported and left out.
void schedule(engine::Component& comic, const std::vector<engine::GameObject*>& comics,
              const std::vector<float>& delays, int pages, int steps);

}  // namespace comic_pages
