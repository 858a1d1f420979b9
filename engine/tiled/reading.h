// Shared by the map and tileset readers: places for messages, checked access to JSON fields,
// custom properties and paths. Internal to engine/tiled.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/tiled/map.h"

namespace engine::tiled::reading {

using json = nlohmann::json;

/// Thrown inside the readers with the complete message; never leaves the loader.
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// A file being read: its name for messages, the folder its relative paths start from and the
/// folder every path in it must stay inside (empty: anywhere).
struct Source {
    std::string name;
    std::filesystem::path folder;
    std::filesystem::path root;
};

/// Makes the source for a file path: relative paths in it resolve against its folder and must
/// stay inside `root` (when given).
Source sourceFor(const std::string& path, const std::filesystem::path& root = {});

/// A place in a file ("layer \"Ground\"", "object 17 \"Key\"") that messages name.
struct Place {
    const Source* source = nullptr;
    std::string where;  // empty for the file as a whole

    /// Throws a LoadError naming the file, this place and what is wrong.
    [[noreturn]] void fail(const std::string& what) const;
    /// A place inside this one.
    Place inside(const std::string& more) const;
};

/// Quotes a name for a message.
std::string inQuotes(std::string_view name);

/// Parses JSON text, rejecting malformed text (with line and column) and absurd nesting.
json parseJson(std::string_view text, const std::string& name);

/// Reads a whole file of at most a content file's size; on failure returns nullopt and sets
/// `reason`.
std::optional<std::string> readTextFile(const std::string& path, std::string& reason);

/// Resolves a path written in a file against that file's folder (see map.h); "" stays "". A
/// path that leaves the source's root fails, naming the file, the place and the path.
std::string resolvePath(const Place& at, const std::string& written);

// Checked field access: `fallback` is used when the field is absent; without one a missing
// field is an error. A present field of the wrong type or out of range is always an error.
const json* member(const json& object, const char* key);
int intField(const json& object, const char* key, const Place& at,
             std::optional<int> fallback = std::nullopt, int minimum = INT32_MIN);
float floatField(const json& object, const char* key, const Place& at,
                 std::optional<float> fallback = std::nullopt);
bool boolField(const json& object, const char* key, const Place& at,
               std::optional<bool> fallback = std::nullopt);
std::string stringField(const json& object, const char* key, const Place& at,
                        std::optional<std::string> fallback = std::nullopt);
/// A gid as stored, with its flip bits: a whole number from 0 to 2^32 - 1.
std::optional<uint32_t> asStoredGid(const json& value);
/// A value as JSON text for a message, cut short if long.
std::string brief(const json& value);
/// The JSON type of a value, for messages ("string", "array", ...).
std::string typeName(const json& value);

/// Reads the "properties" list of a map, layer, object, tileset or tile. Values are moved out
/// of `object`, so the document is left partly empty.
Properties readProperties(json& object, const Place& at);

}  // namespace engine::tiled::reading
