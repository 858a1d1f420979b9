// The built-in demo: plays the recorded solutions of the first levels headless, one after the
// other on one fresh save, prints what happens and writes a screenshot per level.
#pragma once

#include <ostream>

#include "app/options.h"

namespace app {

/// Runs the demo runs listed in content/demo.json, telling the story on `out` and every
/// failure on `err`; returns the worst exit status of its runs.
int runDemo(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace app
