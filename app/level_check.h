// The level checker behind `resolute --check`: loads every scene of the build list, one after
// another, and reports each breach of the level contract with the file and the object.
//
// Every scene must load (a broken file, field or reference fails the load with its own
// message) and run a few frames without an error. A scene that holds a GameController, a
// "SceneMaps" or an Exit is a level, and a level must also have: one GameController whose
// start ratio it offers; one "SceneMaps" with a visible ratio map "Tilemaps_<r>x" holding a
// tilemap for every ratio it offers; one ratio selector "ResolutionSlider" whose marks are
// named after ratios, the first one "16", with a mark for every ratio offered; no empty entry
// in an element's per-ratio tables; the ghost "TransitionShower" on every ratio-variant element
// and the "Indicator" on keys and collectibles; the references an element cannot do without
// (key -> door or lock, lock -> gate and circuit, circuit -> gate, warp gate -> partner); an
// exit whose target "Level" + sceneName is in the build list; ratio pickups of a real ratio;
// one player, one collectible and one "Bounds" object with a polygon of at least 3 points.
//
// Objects that come from a level's Tiled map are reported with the map's file. The data checks
// look at the level as its files wrote it (before any hook narrows the offered ratios to the
// unlocked ones); the frames run in the given runtime, so give it a save folder of its own.
#pragma once

#include <ostream>

namespace engine {
class Runtime;
}

namespace app {

/// Checks every scene of the runtime's build list, writes one line per problem and a summary
/// to the report, and returns the number of problems.
int runLevelCheck(engine::Runtime& runtime, std::ostream& report);

}  // namespace app
