// The cross-fade of a level element: its ghost (the child "TransitionShower", showing the old
// look) fades from alpha 1 to 0 while the element itself fades from 0 to 1, in 25 steps of 0.04
// every 0.02 s of scaled time, through the colour of each object's sprite renderer. The red,
// green and blue are taken once at the start. The ghost is shown at the start and hidden at
// the end.
#pragma once

#include "engine/core/object.h"
#include "engine/core/task.h"

class ElementCrossFade {
  public:
    /// The fade as a timed task for the element to start; the first step runs at the start.
    static engine::Task Play(engine::GameObject* fromObj, engine::GameObject* toObj);
};
