// Larger copies of a small level for the scaling series: its Tiled map repeated n x n times
// (every tile layer, every map object; the camera's bounds stretched over the whole), each the
// map of a scene "Scaled<n*n>x" that is otherwise the level's own scene file. They live in a
// temporary content folder that mirrors the shipped content (hard links where it can) with a
// build list that adds the copies, so they load exactly like the shipped levels. The base is
// the bench's own level (bench/scaling): small enough that its 256-fold copy stays within the
// size a content file may have, and holding every kind of layer and element.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/game_rig.h"

namespace bench {

class ScaledContent {
  public:
    /// Builds, beside `content`, the copies of the level whose scene file is `scene` and Tiled
    /// map `map` for each tiling (1, 2, 4 give 1x, 4x and 16x the area); null with an error
    /// when a file cannot be read or the map has no plain tile arrays.
    static std::unique_ptr<ScaledContent> make(const std::filesystem::path& content,
                                               const std::filesystem::path& scene,
                                               const std::filesystem::path& map,
                                               const std::vector<int>& tilings, std::string& error);
    /// The bench's own base level: its scene file and its Tiled map.
    static std::filesystem::path baseScene();
    static std::filesystem::path baseMap();
    /// The content folder holding the copies.
    const std::filesystem::path& root() const { return folder_.path(); }
    /// The scene of a tiling ("Scaled16x" for 4).
    static std::string sceneName(int tiling);
    /// The map size of a tiling's copy, in cells.
    int mapWidth(int tiling) const { return width_ * tiling; }
    int mapHeight(int tiling) const { return height_ * tiling; }

  private:
    ScaledContent() : folder_("bench-scaled") {}
    TempFolder folder_;
    int width_ = 0, height_ = 0;
};

}  // namespace bench
