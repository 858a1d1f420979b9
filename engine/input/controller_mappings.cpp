/*
 * Reads a mapping file line by line and hands the lines meant for this platform to SDL, counting
 * those it takes. A file that cannot be opened ends the load with an error, while a refused line
 * is noted with its number and reading goes on.
 */
#include "engine/input/controller_mappings.h"

#include <SDL.h>

#include <fstream>
#include <string_view>

namespace engine {

namespace {
// Longer lines are no mapping (the longest real ones are a few hundred characters).
constexpr std::size_t kMaxLineLength = 4096;
constexpr std::string_view kPlatformField = "platform:";

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // The file is opened in binary mode, so lines ending in CR LF still carry the '\r' here.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The value of the line's platform field, or empty when it names none.
std::string_view platformOf(std::string_view line) {
    const auto at = line.find(kPlatformField);
    if (at == std::string_view::npos) return {};
    std::string_view rest = line.substr(at + kPlatformField.size());
    // Without a closing comma find() gives npos and the rest of the line is the value.
    return rest.substr(0, rest.find(','));
}
}  // namespace

ControllerMappingsLoad addControllerMappings(const std::filesystem::path& file) {
    ControllerMappingsLoad result;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        result.error = file.string() + ": cannot read the file";
        return result;
    }
    const std::string_view platform = SDL_GetPlatform();
    std::string line;
    // Skipped lines count too, so the number matches the file.
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string_view text = trimmed(line);
        if (text.empty() || text.front() == '#') continue;
        const std::string where = file.string() + ":" + std::to_string(number) + ": ";
        if (text.size() > kMaxLineLength) {
            result.problems.push_back(where + "the line is too long to be a mapping");
            continue;
        }
        const std::string_view target = platformOf(text);
        // A line that names no platform is offered to SDL everywhere.
        if (!target.empty() && target != platform) continue;
        const std::string mapping(text);
        // SDL returns 1 for a new mapping and 0 for a replaced one; both count as added.
        if (SDL_GameControllerAddMapping(mapping.c_str()) < 0) {
            std::string why = SDL_GetError();
            result.problems.push_back(where + (why.empty() ? "not a controller mapping" : why));
            continue;
        }
        ++result.added;
    }
    return result;
}

}  // namespace engine
