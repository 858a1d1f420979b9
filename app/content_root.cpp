#include "app/content_root.h"

#include <SDL.h>

#include <cstdlib>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

namespace {
constexpr const char* kEnvironment = "RESOLUTE_CONTENT";
// The file every content root holds: the list of scenes the game can load.
constexpr const char* kMarker = "build.json";
}  // namespace

fs::path executableDir() {
    // SDL asks the system for the executable's own path (/proc/self/exe on Linux), so a link to
    // the executable or a start from another folder finds the same place.
    char* base = SDL_GetBasePath();
    if (!base) return {};
    fs::path dir(base);
    SDL_free(base);
    return dir;
}

std::vector<fs::path> contentCandidates(const fs::path& exeDir) {
    if (exeDir.empty()) return {};
    const fs::path dir = exeDir.has_filename() ? exeDir : exeDir.parent_path();
    return {(dir.parent_path() / "share" / "resolute").lexically_normal(),
            (dir / "content").lexically_normal()};
}

std::string resolveContentRoot(const std::string& given, std::string& error) {
    if (!given.empty()) return given;
    if (const char* env = std::getenv(kEnvironment); env && *env) return env;
    const auto candidates = contentCandidates(executableDir());
    std::error_code ec;
    for (const fs::path& dir : candidates)
        if (fs::is_regular_file(dir / kMarker, ec)) return dir.string();
    error = "no content found";
    if (candidates.empty()) {
        error += " (the executable's folder is unknown)";
    } else {
        error += " beside the executable (looked for " + std::string(kMarker) + " in";
        for (std::size_t i = 0; i < candidates.size(); ++i)
            error += (i ? ", " : " ") + candidates[i].string();
        error += ")";
    }
    error += ": give --content DIR";
    return {};
}

}  // namespace app
