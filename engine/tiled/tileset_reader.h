// Reads the tilesets of a map, embedded or from their own .tsj files. Internal to engine/tiled.
#pragma once

#include <cstddef>

#include "engine/tiled/map.h"
#include "engine/tiled/reading.h"

namespace engine::tiled::reading {

/// Reads the index-th entry of a map's "tilesets" list: its first gid and either the embedded
/// tileset or the file its "source" names, resolved against the map's folder.
Tileset readTilesetEntry(json& entry, size_t index, const Source& map);

/// Checks that tilesets are in ascending gid order, do not overlap, and leave the flip bits free.
void checkGidRanges(const std::vector<Tileset>& tilesets, const Source& map);

}  // namespace engine::tiled::reading
