// Where the game finds its content. --content wins, then the RESOLUTE_CONTENT variable, then
// the folders beside the running executable: `<prefix>/share/resolute` for a copy installed in
// `<prefix>/bin` (a package or an unpacked archive), and `content` next to the executable, the
// link a build tree holds to the source's content folder. A folder counts as content when it
// holds the build list, so a stray empty folder of that name is passed over.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace app {

/// The folder of the running executable; empty when the platform cannot tell.
std::filesystem::path executableDir();

/// The folders looked in beside an executable in `exeDir`, in order.
std::vector<std::filesystem::path> contentCandidates(const std::filesystem::path& exeDir);

/// The content root: `given` when not empty, else the variable, else the first candidate
/// beside the executable that holds build.json; empty with an error naming every place looked
/// in when there is none.
std::string resolveContentRoot(const std::string& given, std::string& error);

}  // namespace app
