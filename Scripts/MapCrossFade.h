// The cross-fade of two ratio maps: the outgoing map's tilemaps fade from alpha 1 to 0 while
// the incoming map's fade from 0 to 1, in 25 steps of 0.04 every 0.02 s of scaled time. The
// red, green and blue of each tilemap are read anew at every step, so a colour change made
// during the fade is kept. The outgoing map is deactivated when the fade ends.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/core/task.h"

class MapCrossFade {
  public:
    /// The fade as a timed task for the owner to start; the first step runs at the start.
    /// The lists hold the transforms of the tilemaps gathered for each map.
    static engine::Task Play(engine::GameObject* fromObj, engine::GameObject* toObj,
                             std::vector<engine::Transform*> fromTilemaps,
                             std::vector<engine::Transform*> toTilemaps);
};
