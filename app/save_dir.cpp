#include "app/save_dir.h"

#include <SDL.h>
#include <stdlib.h>

#include <filesystem>
#include <system_error>

namespace app {

namespace {
// The names SDL builds the per-user folder from (organisation, then application).
constexpr const char* kOrganisation = "Resolute";
constexpr const char* kApplication = "Resolute";

// A folder only this user can enter, so no one else can plant files in the save.
std::string makePrivateTemporaryDir(std::string& why) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "resolute-save-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        why = "cannot make a temporary folder in " + base.string() + " either";
        return {};
    }
    return pattern;
}
}  // namespace

SaveDirChoice chooseSaveDir(const std::string& given) {
    if (!given.empty()) return {given, {}};
    if (char* pref = SDL_GetPrefPath(kOrganisation, kApplication)) {
        SaveDirChoice choice{pref, {}};
        SDL_free(pref);
        return choice;
    }
    std::string reason = SDL_GetError();
    if (reason.empty()) reason = "the system names no data folder for this user";
    SaveDirChoice choice;
    std::string why;
    choice.path = makePrivateTemporaryDir(why);
    choice.problem = "cannot make the save folder (" + reason + "): ";
    choice.problem += choice.path.empty() ? why + "; progress is not saved"
                                          : "progress of this run is kept in " + choice.path +
                                                " and not carried to the next run";
    return choice;
}

}  // namespace app
