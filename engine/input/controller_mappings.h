// Controller mapping files: text files in SDL's game controller database format, one mapping a
// line ("GUID,name,a:b0,b:b1,...,platform:Linux,"), lines starting with '#' being comments.
// Loading one teaches SDL the layout of pads it has no built-in mapping for; a later mapping
// for the same pad replaces an earlier one, so a player's own file loaded after the shipped one
// wins. Lines meant for another platform are skipped, as SDL's own loader does.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct ControllerMappingsLoad {
    int added = 0;                      ///< mappings SDL took (new or replacing)
    std::vector<std::string> problems;  ///< "<file>:<line>: <what is wrong>", one a bad line
    std::string error;                  ///< set when the file itself cannot be read
};

/// Adds the mappings of one file; reads the whole file even when some lines are refused.
ControllerMappingsLoad addControllerMappings(const std::filesystem::path& file);

}  // namespace engine
