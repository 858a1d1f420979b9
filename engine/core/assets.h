// Assets loaded from the content root and shared: one cache per runtime, keyed by type and
// path. A module makes a type loadable by specialising AssetLoader<T>.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>

namespace engine {

class Runtime;

/// Specialise with `static std::shared_ptr<T> load(Runtime&, const std::filesystem::path& file,
/// const std::string& name, std::string& error)`; `name` is the path as written in data.
template <class T>
struct AssetLoader;

class AssetCache {
  public:
    AssetCache(Runtime& runtime, std::filesystem::path root)
        : runtime_(runtime), root_(std::move(root)) {}

    /// The content root every asset path is relative to.
    const std::filesystem::path& root() const { return root_; }
    /// Resolves a content path; rejects absolute paths and paths that climb out of the root.
    bool resolve(const std::string& name, std::filesystem::path& out, std::string& error) const;

    /// The asset of type T at that content path, loaded on first use; null with an error. A
    /// file that failed is not read again: later calls get the first error (see hasFailed).
    template <class T>
    std::shared_ptr<T> get(const std::string& name, std::string& error) {
        auto key = std::make_pair(std::type_index(typeid(T)), name);
        if (auto it = cache_.find(key); it != cache_.end())
            return std::static_pointer_cast<T>(it->second);
        if (auto it = failures_.find(key); it != failures_.end()) {
            error = it->second;
            return nullptr;
        }
        std::filesystem::path file;
        std::shared_ptr<T> asset;
        if (resolve(name, file, error)) asset = AssetLoader<T>::load(runtime_, file, name, error);
        if (asset)
            cache_[key] = asset;
        else
            failures_[key] = error;
        return asset;
    }
    /// True when loading the asset of type T at that path failed before: its error has been
    /// given out already, so twenty users of one broken file need not report it twenty times.
    template <class T>
    bool hasFailed(const std::string& name) const {
        return failures_.contains(std::make_pair(std::type_index(typeid(T)), name));
    }
    /// Drops cached assets that nothing else holds, and forgets failures (a file may have been
    /// mended since).
    void releaseUnused();
    /// Number of cached assets.
    std::size_t size() const { return cache_.size(); }

  private:
    Runtime& runtime_;
    std::filesystem::path root_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache_;
    std::map<std::pair<std::type_index, std::string>, std::string> failures_;
};

}  // namespace engine
