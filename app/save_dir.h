// Where saved progress and settings live: --save-dir when given, else the player's own data
// folder as the system names it (on Linux $XDG_DATA_HOME, by default ~/.local/share, then
// Resolute/Resolute: the place the game has always used, so progress carries over).
//
// When that folder cannot be made (no home, a read-only disk, a file in the way) the game
// still starts, in a fresh private temporary folder, and says once that this run's progress
// will not be kept, instead of quietly saving where no one looks.
#pragma once

#include <string>

namespace app {

struct SaveDirChoice {
    std::string path;     ///< the folder to use; empty only when even a temporary one failed
    std::string problem;  ///< set when the player's data folder could not be used: why
};

/// The save folder for a run; `given` (from --save-dir) is used as it is.
SaveDirChoice chooseSaveDir(const std::string& given);

}  // namespace app
