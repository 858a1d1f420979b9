/*
 * Turns asset names into paths under the content root by working on the text alone, and trims the
 * cache of whatever it alone still holds.
 */
#include "engine/core/assets.h"

namespace engine {

bool AssetCache::resolve(const std::string& name, std::filesystem::path& out,
                         std::string& error) const {
    std::filesystem::path p(name);
    if (name.empty()) {
        error = "an asset path is empty";
        return false;
    }
    if (p.is_absolute() || p.has_root_name()) {
        error = "asset path \"" + name + "\" must be relative to the content folder";
        return false;
    }
    // Normalising folds inner steps first: "a/../b" becomes "b" and passes, "a/../../b" becomes
    // "../b" and is refused.
    for (auto& part : p.lexically_normal())
        if (part == "..") {
            error = "asset path \"" + name + "\" leaves the content folder";
            return false;
        }
    out = root_ / p.lexically_normal();
    return true;
}

void AssetCache::releaseUnused() {
    // A count of 1 is the cache's own pointer.
    std::erase_if(cache_, [](auto& e) { return e.second.use_count() == 1; });
    failures_.clear();
}

}  // namespace engine
