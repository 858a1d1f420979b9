// The runtime: one game world with its clock, tasks, scenes, preferences, assets, random
// source and platform services, and the frame loop that drives them.
//
// One frame, in order:
//   1. pending scene loads and unloads finish (new objects get onCreated in file order);
//   2. services read input (input actions, pointer events);
//   3. onFirstFrame of every component that has not had it;
//   4. while the scaled-time accumulator holds a fixed step (0.02 s, at most kMaxPhysicsSteps
//      per frame): onPhysicsStep hooks, then the physics service advances and dispatches
//      contacts;
//   5. onFrame hooks;
//   6. timed tasks whose wait is over, then delayed calls that are due;
//   7. services' late-frame work, then drawing;
//   8. end of frame: tasks waiting for it (screen capture), deferred destruction, the
//      preference store's flush;
//   9. pacing to the target frame rate (the app's loop; never in headless mode).
// A wait of 0.02 s therefore resumes every second frame at 60 frames per second.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/move_log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/service.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "engine/prefs/preference_store.h"

namespace engine {

class PreferenceStore;

/// Platform answers and requests that are not part of the scene graph.
class Application {
  public:
    /// True on phones and tablets (and on desktop with --touch).
    bool isMobile = false;
    /// True in headless runs (no window, no audio device).
    bool headless = true;
    /// Set by quit(); the app's loop stops after the frame.
    bool quitRequested = false;
    /// Asks the app to stop after this frame.
    void quit() { quitRequested = true; }
    /// Opens a web link in the system browser; only http and https links are accepted.
    bool openUrl(const std::string& url);
    /// The platform's way to open a link (SDL in the app); tests may replace it.
    std::function<bool(const std::string&)> urlOpener;
};

class Runtime {
  public:
    struct Options {
        std::filesystem::path contentRoot;
        std::filesystem::path saveDir;  // empty: no preference file (an in-memory store)
        bool headless = true;
        bool mobile = false;
        std::uint64_t seed = 1;
    };
    static constexpr int kMaxPhysicsSteps = 5;

    explicit Runtime(Options options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// The runtime the game's plain singletons reach (the most recently created live one).
    static Runtime* current();

    /// The options it was made with.
    const Options& options() const { return options_; }
    /// The clock.
    Time& time() { return time_; }
    /// The timed tasks.
    TaskScheduler& tasks() { return tasks_; }
    /// The scene manager.
    SceneManager& scenes() { return scenes_; }
    /// The preference store.
    PreferenceStore& prefs() { return *prefs_; }
    /// The asset cache of the content root.
    AssetCache& assets() { return assets_; }
    /// The seedable uniform random source.
    Random& random() { return random_; }
    /// Application services.
    Application& application() { return application_; }

    /// Adds a service; services are called in the order they were added.
    template <class S>
    S& addService(std::unique_ptr<S> service) {
        S& ref = *service;
        services_.push_back(std::move(service));
        serviceIndex_.push_back({typeid(S), &ref});
        return ref;
    }
    /// The service of type S, or null.
    template <class S>
    S* service() const {
        for (auto& [t, s] : serviceIndex_)
            if (t == typeid(S)) return static_cast<S*>(s);
        return nullptr;
    }

    /// Runs one frame of the given real duration (phases 1 to 8).
    void runFrame(double realSeconds);
    /// Number of physics steps run so far.
    std::int64_t physicsStepCount() const { return physicsSteps_; }

    // ---- objects ------------------------------------------------------------------------
    /// Makes an empty object (a root of the active scene, or under parent); hooks run at once.
    GameObject* createObject(std::string name, GameObject* parent = nullptr);
    /// Copies a template object under parent (or as a root of the active scene); its
    /// components get onCreated at once. Null with an error logged when the template is bad.
    GameObject* instantiate(const Prefab& prefab, GameObject* parent = nullptr);
    /// Copies an object of the scene graph (through its registered fields).
    GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr);
    /// Destroys an object at the end of the frame, or after a delay of scaled time.
    void destroy(GameObject* object, float delaySeconds = 0);
    /// Destroys an object now: it leaves the graph at once, memory goes at the end of the frame.
    void destroyNow(GameObject* object);
    /// Keeps a root object alive across scene loads.
    void dontDestroyOnLoad(GameObject* object);
    /// The first active object with that name (or path "A/B") in any loaded scene.
    GameObject* find(std::string_view nameOrPath) const;
    /// The first active object with that tag.
    GameObject* findWithTag(std::string_view tag) const;
    /// Every active object with that tag.
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    /// The first enabled component of type T on an active object, in scene order.
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        visitObjects(
            [&](GameObject& o) {
                if (found) return false;
                if (auto* c = o.getComponent<T>())
                    if (includeInactive || c->isActiveAndEnabled()) found = c;
                return !found;
            },
            includeInactive);
        return found;
    }
    /// Calls fn on every object of every loaded scene in hierarchy order (depth first);
    /// fn returns false to stop. Inactive subtrees are skipped unless asked.
    void visitObjects(const std::function<bool(GameObject&)>& fn,
                      bool includeInactive = false) const;
    /// Changes whenever the graph changes in a way a walk would see: an object made, destroyed,
    /// moved or (de)activated, a component added, created, enabled or disabled, a scene loaded
    /// or unloaded. Walkers that gather the same things every frame keep their lists until it
    /// changes.
    std::uint64_t graphVersion() const { return graphVersion_; }
    /// Number of live objects.
    int objectCount() const { return static_cast<int>(live_.size()); }
    /// The live object with that id, or null once it is destroyed.
    GameObject* objectById(std::uint64_t id) const;

    /// A new list of moved objects for one consumer, living as long as the runtime.
    MoveLog& openMoveLog();

    /// Calls an operation of a component by name after a delay.
    void invoke(Component* target, std::string_view operation, float delaySeconds);
    /// Cancels the delayed calls of a component.
    void cancelInvokes(const Component* target);

  private:
    // The scene graph's own bookkeeping: objects, components, the scene manager and the
    // loader keep the graph and its hooks consistent through these; the game never calls them.
    friend class Component;
    friend class GameObject;
    friend class Transform;
    friend class SceneManager;
    friend class SceneLoader;
    /// Runs onCreated/onEnable for a freshly built subtree that is active (file order).
    void awaken(GameObject& object);
    /// Runs the destruction hooks of a subtree and detaches it.
    void teardown(GameObject& object);
    /// Gives a new object its id and makes it findable by it.
    std::uint64_t registerObject(GameObject* o);
    /// Marks the graph changed (see graphVersion).
    void noteGraphChanged() { ++graphVersion_; }
    /// Lists an object and its descendants in every move log (a built, live object only).
    void noteMoved(GameObject& object);
    /// Lists an object (not its subtree) in every move log: its layer changed.
    void noteLayerChanged(GameObject& object);
    /// Takes an object off every move log (it leaves the graph or its memory goes).
    void forgetMoves(GameObject& object);
    /// Forgets the id of an object whose memory goes.
    void unregisterObject(std::uint64_t id) { live_.erase(id); }

    void firstFrameHooks();
    void collectBehaviours();
    void filterHooks();
    void physicsPhase();
    void runDelayedCalls();
    void endOfFrame();

    Options options_;
    // First in, last out: every object has left the logs before they go.
    std::vector<std::unique_ptr<MoveLog>> moveLogs_;
    Time time_;
    TaskScheduler tasks_;
    SceneManager scenes_;
    std::unique_ptr<PreferenceStore> prefs_;
    AssetCache assets_;
    Random random_;
    Application application_;
    std::vector<std::unique_ptr<Service>> services_;
    std::vector<std::pair<std::type_index, Service*>> serviceIndex_;

    struct DelayedCall {
        Component* target;
        std::string operation;
        double dueAt;
        std::uint64_t objectId;
    };
    struct DelayedDestroy {
        std::uint64_t objectId;
        GameObject* object;
        double dueAt;
    };
    std::vector<DelayedCall> delayedCalls_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    std::vector<Component*> behaviours_;  // reused every phase: no allocation per frame
    // The behaviours each walk calls: not yet started, with a frame hook, with a step hook. A
    // component whose hook is the do-nothing default says so the first time it runs and is
    // left out from then on, so a large level's many colliders and pictures cost its frames
    // nothing.
    std::vector<Component*> unstarted_, frameHooks_, physicsHooks_;
    bool hooksLearnt_ = false;  // a default hook ran during a walk: filter the lists again
    std::uint64_t graphVersion_ = 1;
    std::uint64_t behavioursVersion_ = 0;  // the graph version behaviours_ was gathered at
    double physicsAccumulator_ = 0;
    std::int64_t physicsSteps_ = 0;
    std::uint64_t lastObjectId_ = 0;
    std::unordered_map<std::uint64_t, GameObject*> live_;
    Runtime* previous_ = nullptr;
};

}  // namespace engine
