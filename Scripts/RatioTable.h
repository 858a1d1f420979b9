// The game's five resolution ratios, finest first, and the per-ratio tables scene data fills
// (a look or a tilemap per ratio). The engine reads such a table as plain data: the list of
// keys is the game's.
#pragma once

#include "engine/core/registry.h"

/// The ratios a level can be shown at, in the selector's left-to-right order.
struct ResolutionRatios {
    static constexpr int values[] = {16, 8, 4, 2, 1};
    /// What one key of a ratio table is, for load errors ("key \"x\" is not a ratio").
    static constexpr const char* what = "ratio";
};

/// A table from ratio to a value, created holding the keys 16, 8, 4, 2 and 1.
template <class T>
using RatioTable = engine::KeyedTable<T, ResolutionRatios>;
