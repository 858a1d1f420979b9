// The player's tuning record: every movement number the player states use, edited by designers
// as a data asset (content/data/player/NAME.json) and shared by every controller that names it.
//
//   { "format": 1, "type": "PlayerData",
//     "movementVelocity": 10, "jumpVelocity": 15, "maxJumpTimes": 2,
//     "coyoteTime": 0.2, "variableJumpHeightMultiplier": 0.5,
//     "groundCheckRadius": 0.3, "whatIsGround": ["Ground"] }
//
// Every key but "format" and "type" is optional (a missing one keeps its default); a key the
// record does not know, a value of the wrong kind or out of range stops the load with one
// message naming the file, the key and what was expected.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/registry.h"

class PlayerData {
  public:
    /// The version of the file format this code reads and writes.
    static constexpr int kFormat = 1;
    /// The name a new record gets when none is given.
    static constexpr const char* kDefaultAssetName = "newPlayerDate";
    /// Where new records go, relative to the content root.
    static constexpr const char* kAssetFolder = "data/player";

    // Move State
    /// Horizontal speed in units per second, on the ground and in the air.
    float movementVelocity = 10;

    // Jump State
    /// Vertical velocity given at the start of every jump.
    float jumpVelocity = 15;
    /// Jumps available between two landings: the ground jump plus the air jumps.
    int maxJumpTimes = 2;

    // In Air State
    /// Seconds after walking off an edge during which the ground jump is still unspent.
    float coyoteTime = 0.2f;
    /// Factor on the upward velocity when the jump button is released during the rise.
    float variableJumpHeightMultiplier = 0.5f;

    // Check Variables
    /// Radius of the ground test circle, in world units.
    float groundCheckRadius = 0.3f;
    /// Names of the physics layers whose colliders count as ground.
    std::vector<std::string> whatIsGround;

    /// The content path the record was loaded from ("" for one made in code).
    std::string assetPath;

    /// The record as written in its file: every field in the order above, "format" and "type"
    /// first, each number as its shortest decimal (0.2, not 0.200000003).
    nlohmann::ordered_json toJson() const;
    /// Reads a parsed record; `file` names it in the error ("file: key: what was expected").
    static bool fromJson(const engine::Json& doc, const std::string& file, PlayerData& out,
                         std::string& error);
};

/// Writes a new record with the default values to CONTENT/data/player/NAME.json (NAME empty:
/// the default name). Refuses names that are not a plain file name and never overwrites an
/// existing record; false with the reason in `error`.
bool createPlayerDataAsset(const std::string& name, const std::filesystem::path& contentRoot,
                           std::string& error);

/// Loads records through the asset cache, so every controller naming a file shares one record.
template <>
struct engine::AssetLoader<PlayerData> {
    static std::shared_ptr<PlayerData> load(Runtime& rt, const std::filesystem::path& file,
                                            const std::string& name, std::string& error);
};

/// A component field holding a record is written in scene data as its content path.
template <>
struct engine::FieldCodec<std::shared_ptr<PlayerData>> {
    static const char* name() { return "player data asset"; }
    static bool read(const Json& j, std::shared_ptr<PlayerData>& out, FieldContext& ctx);
    static Json write(const std::shared_ptr<PlayerData>& v);
};
