// Where a level can be: the box of every tilemap of its ratio maps (the children of
// "SceneMaps"). A player spawn or an element far outside it can never be reached or seen: the
// level check reports it, and so does the level's controller when the level loads.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

struct LevelExtent {
    /// How far outside the maps' box an object may stand (world units): room for a pickup
    /// just past the edge or an exit off the end of the floor.
    static constexpr float kFarOutside = 8;

    bool empty = true;
    engine::Vec2 min{0, 0}, max{0, 0};

    /// The box of every tilemap under the scene's "SceneMaps", hidden ratio maps included.
    static LevelExtent Of(engine::Scene& scene);
    /// The player (tag "Player") and every object with a collider, other than the tilemaps
    /// and the camera's boundary, that stand more than kFarOutside outside the box.
    std::vector<engine::GameObject*> FarOutside(engine::Scene& scene) const;
    /// "stands at (80, 3), far outside the level's maps ((0, 0) to (64, 18))", for messages.
    std::string Explain(const engine::GameObject& far) const;
};
