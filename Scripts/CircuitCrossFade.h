// The cross-fade of a circuit's tilemaps: the tilemap object of the previous look fades from
// alpha 1 to 0 while the one of the new look fades from 0 to 1, in 25 steps of 0.04 every
// 0.02 s of scaled time. The red, green and blue are taken once at the start. The incoming
// object is shown at the start and the outgoing one hidden at the end.
#pragma once

#include "engine/core/object.h"
#include "engine/core/task.h"

class CircuitCrossFade {
  public:
    /// The fade as a timed task for the circuit to start; the first step runs at the start.
    static engine::Task Play(engine::GameObject* fromObj, engine::GameObject* toObj);
};
