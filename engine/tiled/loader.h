// Reading Tiled maps (JSON format: .tmj / .json, with embedded or external .tsj / .json
// tilesets). Orthogonal, finite maps only; tile data as a JSON array or uncompressed base64.
//
// A map that cannot be used is rejected as a whole with one message naming the file, the place
// and what is wrong, e.g.
//   levels/a.tmj: layer "Ground": data has 11 entries, expected 12 (4x3)
//   levels/a.tmj: object 17 "Key": property "door" refers to object 99, which does not exist
// Nested layers are named by their path of group names ("SceneMaps/Tilemaps_16x/Ground").
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/tiled/map.h"

namespace engine::tiled {

/// Loads a map file and the tileset files it names (relative to the map's folder); on failure
/// returns nullopt and sets `error`. With a `root`, every path in the map and its tilesets
/// (tilesets, images, file properties) must resolve inside that folder.
std::optional<Map> loadMap(const std::string& path, std::string& error,
                           const std::filesystem::path& root = {});

/// Parses map text as if it had been read from `path`: messages name that path, and external
/// tilesets and relative paths are resolved against its folder (and held inside `root`).
std::optional<Map> loadMapFromString(std::string_view text, const std::string& path,
                                     std::string& error, const std::filesystem::path& root = {});

}  // namespace engine::tiled
