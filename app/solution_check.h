// The solution checker behind `resolute --check-solution LEVEL`: proves that a level's recorded
// solutions work and that the solution needs every ratio change the player makes in it.
//
// Both replays of the level (replays/levelN.replay and replays/levelN_collect.replay) are
// played headless without drawing, from the save a real playthrough has on reaching the level:
// the ratios that the pickups of the earlier levels of the build list unlock. The solution
// must reach the next scene without a hit; the collectible replay must also take the
// collectible. Then the solution is played once per ratio change (a `scaleup` or `scaledown`
// line) with that one line left out: each of these runs must fail, by a hit or by never
// reaching the next scene. A change whose removal still reaches the exit unharmed is reported
// with its replay line and frame. From the third level of the chain on, a solution without
// any ratio change of the player's own is reported too: such a level does not ask for the
// game's mechanic.
#pragma once

#include <ostream>
#include <string>

#include "app/options.h"

namespace app {

/// Checks the level named `options.checkSolution` with the content and the other options
/// given, writes one line per finding and a summary to the report, and returns the number of
/// problems (a replay or map that cannot be read counts as one).
int runSolutionCheck(const Options& options, std::ostream& report);

}  // namespace app
