// The cross-fade of the player: its ghost (the child "PlayerTransitionShower", in the old look)
// fades out while the player fades in, through the float parameter "alpha" of the two
// animators, in 25 steps of 0.04 every 0.02 s of scaled time. At every step the ghost's
// animator first mirrors the player's parameters (all but "resolutionRatio" and the triggers),
// so the ghost keeps playing the player's current animation in the old look. The incoming
// alpha stops at exactly 1; no object is shown or hidden.
#pragma once

#include "engine/core/object.h"
#include "engine/core/task.h"

class PlayerCrossFade {
  public:
    /// The fade as a timed task for the player to start; the first step runs at the start.
    static engine::Task Play(engine::GameObject* fromObj, engine::GameObject* toObj);
};
