// The built-in demo: plays the recorded solutions of the levels headless, one after the
// other on one fresh save, prints what happens and writes a screenshot per level.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/options.h"

namespace app {

/// One run of the demo: a scene, the replay it plays and how long it lasts at least.
struct DemoRun {
    std::string scene;
    std::string replay;  // content path; empty: just watch
    int frames = 600;
};

/// The demo over the chain of levels: every "LevelN" of the build list with a recorded
/// solution (`hasReplay` of its content path), in order, then the scene the last one's exit
/// leads to, watched for `watchFrames`, when the build list has it (the ending).
std::vector<DemoRun> chainRuns(const std::vector<std::string>& buildList,
                               const std::function<bool(const std::string&)>& hasReplay,
                               int watchFrames);

/// Runs the demo runs listed in content/demo.json, telling the story on `out` and every
/// failure on `err`; returns the worst exit status of its runs.
int runDemo(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace app
