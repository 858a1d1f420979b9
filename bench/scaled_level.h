// Larger copies of a shipped level for the scaling series: its Tiled map repeated n x n times
// (every tile layer, every map object; the camera's bounds stretched over the whole), each the
// map of a scene "Scaled<n*n>x" that is otherwise the level's own scene file. They live in a
// temporary content folder that mirrors the shipped content (hard links where it can) with a
// build list that adds the copies, so they load exactly like the shipped levels.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/game_rig.h"

namespace bench {

class ScaledContent {
  public:
    /// Builds the copies of `level` for each tiling (1, 2, 4 give 1x, 4x and 16x the area);
    /// null with an error when the level has no Tiled map of plain tile arrays.
    static std::unique_ptr<ScaledContent> make(const std::filesystem::path& content,
                                               const std::string& level,
                                               const std::vector<int>& tilings, std::string& error);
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
