/*
 * Holds the loaded scenes and turns load and unload requests into changes of that list. A request
 * waits in a queue with an operation handle; processPending carries the queue out in the order
 * asked, through perform or unloadScene, and settles each handle. perform builds and links the new
 * scene completely before it unloads the old ones, so a bad file leaves the running scene in
 * place. The new objects' hooks come last, once the scene is listed.
 */
#include "engine/core/scene.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_loader.h"

namespace engine {

namespace {
constexpr int kPersistentIndex = -2;  // the survivors' scene is in no build list
}

// Defined here because the header only forward-declares GameObject, and freeing roots_ needs the
// complete type.
Scene::~Scene() = default;

GameObject* Scene::findRoot(std::string_view n) const {
    for (auto& r : roots_)
        if (r->name == n && !r->destroyed()) return r.get();
    return nullptr;
}

bool SceneManager::loadBuildList(const std::string& contentPath, std::string& error) {
    Json doc;
    if (!SceneLoader::readJsonFile(runtime_, contentPath, doc, error)) return false;
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        error = contentPath + ": expected {\"format\": 1, \"scenes\": [\"SceneName\", ...]}";
        return false;
    }
    // Names gather in a local list first, so an error halfway leaves the previous build list in
    // force.
    std::vector<std::string> names;
    for (std::size_t i = 0; i < doc["scenes"].size(); ++i) {
        const Json& e = doc["scenes"][i];
        if (!e.is_string() || e.get<std::string>().empty()) {
            error = contentPath + ": scenes[" + std::to_string(i) +
                    "]: expected a scene name, got " + describeJson(e);
            return false;
        }
        names.push_back(e.get<std::string>());
    }
    buildList_ = std::move(names);
    return true;
}

int SceneManager::buildIndexOf(std::string_view name) const {
    // With duplicate names the lowest index wins.
    for (std::size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i] == name) return static_cast<int>(i);
    return -1;
}

std::string SceneManager::scenePath(std::string_view name) {
    return "scenes/" + std::string(name) + ".json";
}

std::shared_ptr<SceneOperation> SceneManager::load(std::string_view name, LoadMode mode) {
    auto op = std::make_shared<SceneOperation>();
    op->sceneName = std::string(name);
    if (buildIndexOf(name) < 0) {
        log::error("cannot load scene \"" + std::string(name) + "\": it is not in the build list");
        // A refused load comes back already done, so a task waiting on the handle goes on instead
        // of waiting for ever.
        op->failed = true;
        *op->done = true;
        return op;
    }
    pending_.push_back({Request::Load, std::string(name), mode, nullptr, op});
    return op;
}

std::shared_ptr<SceneOperation> SceneManager::load(int buildIndex, LoadMode mode) {
    if (buildIndex < 0 || buildIndex >= sceneCountInBuildList()) {
        log::error("cannot load scene number " + std::to_string(buildIndex) +
                   ": the build list has " + std::to_string(buildList_.size()) + " scenes");
        auto op = std::make_shared<SceneOperation>();
        op->failed = true;
        *op->done = true;
        return op;
    }
    return load(buildList_[buildIndex], mode);
}

std::shared_ptr<SceneOperation> SceneManager::unload(Scene* scene) {
    auto op = std::make_shared<SceneOperation>();
    if (!scene) {
        op->failed = true;
        *op->done = true;
        return op;
    }
    op->sceneName = scene->name();
    pending_.push_back({Request::Unload, scene->name(), LoadMode::Additive, scene, op});
    return op;
}

Scene* SceneManager::loadNow(std::string_view name, LoadMode mode) {
    // An empty build list lets every name through; the scene then gets build index -1.
    if (buildIndexOf(name) < 0 && buildList_.size() > 0) {
        log::error("cannot load scene \"" + std::string(name) + "\": it is not in the build list");
        return nullptr;
    }
    Request r{Request::Load, std::string(name), mode, nullptr, std::make_shared<SceneOperation>()};
    return perform(r);
}

Scene* SceneManager::loadedWithSerial(std::uint64_t serial) const {
    for (const auto& s : scenes_)
        if (s->serial_ == serial && s->loaded_) return s.get();
    return nullptr;
}

Scene& SceneManager::persistentScene() {
    if (!persistent_) {
        scenes_.push_back(std::make_unique<Scene>("Survivors", kPersistentIndex));
        persistent_ = scenes_.back().get();
        persistent_->serial_ = ++lastSerial_;
    }
    return *persistent_;
}

void SceneManager::processPending() {
    if (pending_.empty()) return;
    // The queue is taken over whole: a hook run by perform may ask for another load, which lands
    // in the emptied pending_ and waits for the next call instead of growing the vector being
    // walked.
    auto requests = std::move(pending_);
    pending_.clear();
    for (auto& r : requests) {
        if (r.kind == Request::Load) {
            Scene* s = perform(r);
            r.op->failed = s == nullptr;
        } else {
            // An earlier request of the same batch may have freed the target, so the pointer is
            // only compared with the listed scenes here. Loading B in single mode and then
            // unloading A finds A gone, and the unload counts as failed.
            bool known = false;
            for (auto& s : scenes_) known |= s.get() == r.target;
            if (known && r.target != persistent_) unloadScene(r.target);
            r.op->failed = !known;
        }
        *r.op->done = true;
    }
}

void SceneManager::unloadScene(Scene* s) {
    runtime_.noteGraphChanged();
    for (auto& root : s->roots_) runtime_.teardown(*root);
    s->loaded_ = false;
    if (active_ == s) active_ = nullptr;
    for (auto it = scenes_.begin(); it != scenes_.end(); ++it) {
        if (it->get() == s) {
            // Moved out before the erase, so scenes_ is already in order when the objects'
            // destructors run.
            auto owned = std::move(*it);
            scenes_.erase(it);
            // Objects are freed with the scene: nothing walks the graph during this phase.
            break;
        }
    }
    // The loop has no early exit, so the last loaded of the remaining scenes becomes active: with
    // A, B and C loaded and C unloaded, it is B.
    if (!active_)
        for (auto& other : scenes_)
            if (other.get() != persistent_) active_ = other.get();
}

Scene* SceneManager::perform(const Request& r) {
    const std::string file = scenePath(r.name);
    Json doc;
    std::string error;
    if (!SceneLoader::readJsonFile(runtime_, file, doc, error)) {
        log::error("cannot load scene \"" + r.name + "\": " + error);
        return nullptr;
    }
    auto scene = std::make_unique<Scene>(r.name, buildIndexOf(r.name));
    scene->serial_ = ++lastSerial_;
    LoadContext ctx(runtime_, file);
    ctx.scene = scene.get();
    if (!SceneLoader::buildScene(doc, ctx) || !SceneLoader::resolveReferences(ctx)) {
        // The half-built scene is dropped without hooks; the current scene stays.
        log::error("cannot load scene \"" + r.name + "\": " + ctx.error);
        return nullptr;
    }
    if (r.mode == LoadMode::Single) {
        // Copied first because unloadScene erases from scenes_.
        std::vector<Scene*> old;
        for (auto& s : scenes_)
            if (s.get() != persistent_) old.push_back(s.get());
        for (Scene* s : old) unloadScene(s);
    }
    Scene* raw = scene.get();
    scenes_.push_back(std::move(scene));
    runtime_.noteGraphChanged();
    if (r.mode == LoadMode::Single || !active_) active_ = raw;
    for (auto& root : raw->roots_) SceneLoader::markBuilt(*root);
    // This runs before the new objects' onCreated hooks, so they find whatever the callback has
    // set up.
    if (onSceneActivated && active_ == raw) onSceneActivated(*raw);
    // A created hook may move its root to the survivors' scene (dontDestroyOnLoad), so walk a
    // copy of the roots: every root of the file is woken, in file order.
    std::vector<GameObject*> roots;
    roots.reserve(raw->roots_.size());
    for (auto& root : raw->roots_) roots.push_back(root.get());
    // An earlier root's hook may have destroyed a later one; destroyed objects keep their memory
    // until the end of the frame, so the flag can still be read.
    for (GameObject* root : roots)
        if (root->activeSelf() && !root->destroyed()) runtime_.awaken(*root);
    return raw;
}

}  // namespace engine
