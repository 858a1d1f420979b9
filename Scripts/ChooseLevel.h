// The level chooser: shows the levels opened so far and the marks of the collectibles taken.
// Every entry is named by its level number ("1", "2", ...); the scene keeps them hidden and this
// component only ever shows them.
#pragma once

#include <vector>

#include "engine/core/object.h"

class ChooseLevel : public engine::Component {
  public:
    /// One object per level, named by its number; shown when "L" + name is 1.
    std::vector<engine::GameObject*> Levels;
    /// One collectible mark per level, named the same way; shown when "LC" + name is 1.
    std::vector<engine::GameObject*> LevelsCollection;

    void onCreated() override;
    void onFirstFrame() override;
};
