/*
 * Drives a game frame by frame and owns the life of its objects. runFrame calls the phases in a
 * fixed order, and the component lists those phases walk are rebuilt by collectBehaviours once
 * graphVersion_ has moved. Objects enter through createObject or instantiate, get their first
 * hooks in awaken, and leave through destroy, which only queues them for endOfFrame. There
 * teardown runs the last hooks, and the memory waits in graveyard_ until the destroy queue has
 * been worked through, so pointers taken during a frame outlast the hooks that used them.
 */
#include "engine/core/runtime.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/scene_loader.h"
#include "engine/prefs/preference_store.h"

namespace engine {

namespace {
// The live runtimes, newest last; the plain singletons of the game reach the newest.
std::vector<Runtime*>& runtimeStack() {
    // A function-local static is built on first use, so a runtime created during static
    // initialisation still finds the stack ready.
    static std::vector<Runtime*> stack;
    return stack;
}
constexpr double kStepEpsilon = 1e-9;
}  // namespace

bool Application::openUrl(const std::string& url) {
    // Only web links: anything else (file:, custom schemes, shell text) is refused.
    auto lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    bool web = lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0;
    bool clean =
        std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
    if (!web || !clean || url.size() <= 8) {
        log::error("refused to open \"" + url + "\": only http and https links can be opened");
        return false;
    }
    if (!urlOpener) {
        log::warning("no way to open links on this platform: " + url);
        return false;
    }
    return urlOpener(url);
}

// The argument is moved into options_ first, so the later members and the body must read options_,
// never options. Joining the stack comes last and makes this the runtime that current() returns.
Runtime::Runtime(Options options)
    : options_(std::move(options)),
      tasks_(time_),
      scenes_(*this),
      assets_(*this, options_.contentRoot),
      random_(options_.seed) {
    application_.headless = options_.headless;
    application_.isMobile = options_.mobile;
    prefs_ = std::make_unique<PreferenceStore>(
        options_.saveDir, [](const std::string& message) { log::warning(message); });
    behaviours_.reserve(1024);
    unstarted_.reserve(1024);
    frameHooks_.reserve(1024);
    physicsHooks_.reserve(1024);
    runtimeStack().push_back(this);
}

// Every scene is torn down before the first one is freed, so a hook in one scene can still follow
// pointers into another. Preferences are flushed after those hooks, which saves what they wrote.
// The stack entry is removed by value, so runtimes may end in any order.
Runtime::~Runtime() {
    // Scenes go first, while the services and the scheduler still exist.
    for (auto& s : scenes_.loaded()) {
        for (auto& r : s->roots_) teardown(*r);
    }
    while (!scenes_.loaded().empty()) {
        auto& list = const_cast<std::vector<std::unique_ptr<Scene>>&>(scenes_.loaded());
        list.pop_back();
    }
    graveyard_.clear();
    prefs_->flushIfDirty();
    services_.clear();
    std::erase(runtimeStack(), this);
}

// A log's number is its position in moveLogs_. The logs are held by pointer, so the returned
// reference stays valid when the vector grows.
MoveLog& Runtime::openMoveLog() {
    if (moveLogs_.size() >= static_cast<std::size_t>(MoveLog::kMaxLogs)) {
        log::error("more move logs were opened than a transform can be listed in");
        std::abort();
    }
    moveLogs_.push_back(std::unique_ptr<MoveLog>(new MoveLog(static_cast<int>(moveLogs_.size()))));
    return *moveLogs_.back();
}

// Moving a parent moves everything below it, so the whole subtree is listed. The walk stops at an
// object that is not yet built or already destroyed, and its children are then skipped too. With
// no log open it returns before walking anything.
void Runtime::noteMoved(GameObject& o) {
    if (moveLogs_.empty() || !o.built_ || o.destroyed_) return;
    for (auto& log : moveLogs_) log->list(o);
    for (auto& child : o.children_) noteMoved(*child);
}

// Unlike a move, a layer change concerns this object alone, so the children are not listed.
void Runtime::noteLayerChanged(GameObject& o) {
    if (!o.built_ || o.destroyed_) return;
    for (auto& log : moveLogs_) log->list(o);
}

void Runtime::forgetMoves(GameObject& o) {
    for (auto& log : moveLogs_) log->unlist(o);
}

Runtime* Runtime::current() {
    auto& s = runtimeStack();
    return s.empty() ? nullptr : s.back();
}

// Ids only count up, so an old id cannot come to mean a newer object.
std::uint64_t Runtime::registerObject(GameObject* o) {
    std::uint64_t id = ++lastObjectId_;
    live_[id] = o;
    return id;
}

// Gives null for an unknown id and also for an object that is torn down but still waiting in the
// graveyard. The test reads the object itself, so an entry has to leave live_ before its object is
// freed.
GameObject* Runtime::objectById(std::uint64_t id) const {
    auto it = live_.find(id);
    return it == live_.end() || it->second->destroyed() ? nullptr : it->second;
}

// ---- the frame ----------------------------------------------------------------------------

void Runtime::runFrame(double realSeconds) {
    // The behaviour lists are checked again after physics because its hooks may have changed the
    // graph. A component first collected there is not started yet, so it gets no onFrame until a
    // later frame has run its onFirstFrame. The hook filter waits until the loop is over, since it
    // clears the very list being walked.
    time_.beginFrame(realSeconds);
    scenes_.processPending();                // 1
    for (auto& s : services_) s->onInput();  // 2
    firstFrameHooks();                       // 3
    physicsPhase();                          // 4
    collectBehaviours();                     // 5
    for (Component* c : frameHooks_)
        if (c->started_ && c->isActiveAndEnabled()) c->onFrame();
    if (hooksLearnt_) filterHooks();
    tasks_.resumeDue();  // 6
    runDelayedCalls();
    for (auto& s : services_) s->onLateFrame();  // 7
    for (auto& s : services_) s->onDraw();
    endOfFrame();  // 8
}

void Runtime::collectBehaviours() {
    // A graph change that does not move graphVersion_ leaves these lists stale. The version is
    // stored before the walk, and the order is that of visitObjects, parents before their
    // children.
    if (behavioursVersion_ == graphVersion_) return;
    behavioursVersion_ = graphVersion_;
    behaviours_.clear();
    visitObjects([this](GameObject& o) {
        for (auto& c : o.components_)
            if (c->enabled_ && c->created_) behaviours_.push_back(c.get());
        return true;
    });
    unstarted_.clear();
    for (Component* c : behaviours_)
        if (!c->started_) unstarted_.push_back(c);
    filterHooks();
}

void Runtime::filterHooks() {
    hooksLearnt_ = false;
    frameHooks_.clear();
    physicsHooks_.clear();
    for (Component* c : behaviours_) {
        if (!c->defaultFrameHook_) frameHooks_.push_back(c);
        if (!c->defaultPhysicsHook_) physicsHooks_.push_back(c);
    }
}

void Runtime::firstFrameHooks() {
    collectBehaviours();
    bool anyStarted = false;
    // A component that is inactive at its turn stays in unstarted_ and is tried again next frame.
    // The flag is set before the hook, so it runs once.
    for (Component* c : unstarted_) {
        if (!c->started_ && c->isActiveAndEnabled()) {
            c->started_ = true;
            anyStarted = true;
            c->onFirstFrame();
        }
    }
    if (anyStarted) std::erase_if(unstarted_, [](const Component* c) { return c->started_; });
}

void Runtime::physicsPhase() {
    const double step = time_.fixedDeltaTime();
    // Unspent time carries over to the next frame. With a step of 0.02 and a frame of 0.05, two
    // steps run and 0.01 remains. The epsilon lets a sum that rounding left just under a full step
    // count as one, so the remainder can dip slightly below zero.
    physicsAccumulator_ += time_.deltaTime();
    int steps = 0;
    while (physicsAccumulator_ + kStepEpsilon >= step) {
        if (steps == kMaxPhysicsSteps) {
            physicsAccumulator_ = 0;  // a long stall: drop the backlog instead of spiralling
            break;
        }
        physicsAccumulator_ -= step;
        ++steps;
        ++physicsSteps_;
        collectBehaviours();
        for (Component* c : physicsHooks_)
            if (c->started_ && c->isActiveAndEnabled()) c->onPhysicsStep();
        if (hooksLearnt_) filterHooks();
        for (auto& s : services_) s->onPhysicsStep(static_cast<float>(step));
    }
}

void Runtime::runDelayedCalls() {
    if (delayedCalls_.empty()) return;
    const double now = time_.time();
    // Calls made by a delayed call wait for their own time, even with a zero delay.
    const std::size_t n = delayedCalls_.size();
    for (std::size_t i = 0; i < n && i < delayedCalls_.size(); ++i) {
        auto& call = delayedCalls_[i];
        if (!call.target || call.dueAt > now) continue;
        Component* target = call.target;
        // The name is moved out and the entry cleared before the call, because the operation may
        // queue another call and reallocate the vector, leaving the reference dangling. The id is
        // checked before target is touched, since the pointer alone cannot tell whether its object
        // still exists.
        std::string op = std::move(call.operation);
        call.target = nullptr;
        if (objectById(call.objectId) && !target->destroyed()) Registry::call(*target, op, {});
    }
    std::erase_if(delayedCalls_, [](const DelayedCall& c) { return c.target == nullptr; });
}

void Runtime::endOfFrame() {
    tasks_.resumeEndOfFrame();
    for (auto& s : services_) s->onEndOfFrame();
    const double now = time_.time();
    // Destruction asked for this frame (or due now).
    for (std::size_t i = 0; i < delayedDestroys_.size(); ++i) {
        // Works on a copy because teardown hooks may queue more destroys and reallocate the
        // vector. The size is read afresh each round, so a zero-delay destroy asked for by such a
        // hook is handled in this same pass. An object queued twice is found by id only the first
        // time.
        auto d = delayedDestroys_[i];
        if (d.dueAt > now) continue;
        delayedDestroys_[i].object = nullptr;
        if (GameObject* o = objectById(d.objectId)) destroyNow(o);
    }
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return d.object == nullptr; });
    graveyard_.clear();
    prefs_->flushIfDirty();
}

// ---- objects -------------------------------------------------------------------------------

void Runtime::visitObjects(const std::function<bool(GameObject&)>& fn, bool includeInactive) const {
    // Depth-first without recursion on the std::function (keeps the walk allocation-free).
    struct Walker {
        const std::function<bool(GameObject&)>& fn;
        bool includeInactive;
        bool walk(GameObject& o) const {
            // An inactive or destroyed object hides its whole subtree, yet the walk goes on with
            // its siblings. A false from fn ends the entire walk, scenes included.
            if (o.destroyed() || (!includeInactive && !o.activeSelf())) return true;
            if (!fn(o)) return false;
            // Goes by index because fn may add children, which would invalidate iterators.
            for (std::size_t i = 0; i < o.children().size(); ++i)
                if (!walk(*o.children()[i])) return false;
            return true;
        }
    } walker{fn, includeInactive};
    const Scene* persistent = nullptr;
    for (auto& s : scenes_.loaded()) {
        if (s->buildIndex() == -2) {  // the survivors' scene is visited last
            persistent = s.get();
            continue;
        }
        for (std::size_t i = 0; i < s->roots_.size(); ++i)
            if (!walker.walk(*s->roots_[i])) return;
    }
    if (persistent)
        for (std::size_t i = 0; i < persistent->roots_.size(); ++i)
            if (!walker.walk(*persistent->roots_[i])) return;
}

GameObject* Runtime::find(std::string_view nameOrPath) const {
    GameObject* found = nullptr;
    std::string_view first = nameOrPath, rest;
    // For "Door/Handle" the walk looks for an active "Door" at any depth, not just among the
    // roots, and then resolves "Handle" below it. If that path is missing or leads to an inactive
    // object, the search continues with the next "Door".
    if (auto slash = nameOrPath.find('/'); slash != std::string_view::npos) {
        first = nameOrPath.substr(0, slash);
        rest = nameOrPath.substr(slash + 1);
    }
    visitObjects([&](GameObject& o) {
        if (o.name != first) return true;
        GameObject* hit = rest.empty() ? &o : o.findPath(rest);
        if (hit && hit->activeInHierarchy()) found = hit;
        return !found;
    });
    return found;
}

GameObject* Runtime::findWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    visitObjects([&](GameObject& o) {
        if (o.tag == tag) found = &o;
        return !found;
    });
    return found;
}

std::vector<GameObject*> Runtime::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    visitObjects([&](GameObject& o) {
        if (o.tag == tag) out.push_back(&o);
        return true;
    });
    return out;
}

// Each component gets onCreated and then onEnable before the next one is touched, and parents come
// before children. A disabled component is still created, but not enabled. Any hook may destroy or
// deactivate the object, hence the repeated checks. The flags are set before the hooks, so a later
// call resumes where this one stopped and repeats nothing.
void Runtime::awaken(GameObject& o) {
    if (o.destroyed_ || !o.activeInHierarchy()) return;
    noteGraphChanged();
    // Index loops: a hook may add components or children.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        if (c->destroyed_) continue;
        if (!c->created_) {
            c->created_ = true;
            c->onCreated();
        }
        if (o.destroyed_ || !o.activeInHierarchy()) return;
        if (c->enabled_ && !c->enabledCalled_) {
            c->enabledCalled_ = true;
            c->onEnable();
        }
        if (o.destroyed_ || !o.activeInHierarchy()) return;
    }
    for (std::size_t i = 0; i < o.children_.size(); ++i) {
        GameObject* ch = o.children_[i].get();
        if (ch->activeSelf_) awaken(*ch);
        if (o.destroyed_ || !o.activeInHierarchy()) return;
    }
}

// All components are disabled while the object still counts as alive, so onDisable can look it up.
// Once destroyed_ is set, forgetMoves is final, because noteMoved and noteLayerChanged ignore the
// object from then on. Tasks and delayed calls stop before onDestroyed, which is skipped for
// components that were never created. Children follow their parent, and no memory is freed here.
void Runtime::teardown(GameObject& o) {
    if (o.destroyed_) return;
    noteGraphChanged();
    for (auto& c : o.components_) {
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            c->onDisable();
        }
    }
    o.destroyed_ = true;
    forgetMoves(o);
    for (auto& c : o.components_) {
        tasks_.stopAll(c.get());
        cancelInvokes(c.get());
        if (c->created_ && !c->destroyed_) {
            c->destroyed_ = true;
            c->onDestroyed();
        }
        c->destroyed_ = true;
    }
    for (auto& s : services_) s->onObjectDestroyed(o);
    for (std::size_t i = 0; i < o.children_.size(); ++i) teardown(*o.children_[i]);
}

void Runtime::destroyNow(GameObject* o) {
    if (!o || o->destroyed_) return;
    noteGraphChanged();
    teardown(*o);
    // Detach from the graph at once; the memory goes at the end of the frame, because the
    // caller (and the phase being walked) may still hold pointers into it.
    auto& list = o->parent_ ? o->parent_->children_ : (o->scene_ ? o->scene_->roots_ : graveyard_);
    // The search comes after teardown because its hooks may have changed the sibling list.
    // Ownership is moved out before the erase, which would otherwise free the object on the spot.
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == o) {
            auto owned = std::move(*it);
            list.erase(it);
            graveyard_.push_back(std::move(owned));
            break;
        }
    }
}

void Runtime::destroy(GameObject* o, float delaySeconds) {
    if (!o || o->destroyed_) return;
    // A negative delay counts as zero, and the object then lives until the end of the current
    // frame. Asked at time 10 with a delay of 2.5, it goes at the end of the first frame whose
    // time has reached 12.5.
    delayedDestroys_.push_back({o->id(), o, time_.time() + std::max(0.0f, delaySeconds)});
}

void Runtime::dontDestroyOnLoad(GameObject* o) {
    if (!o || o->destroyed_) return;
    while (o->parent_) o = o->parent_;  // the whole tree survives, as its root does
    Scene& keep = scenes_.persistentScene();
    Scene* from = o->scene_;
    if (!from || from == &keep) return;
    // Only ownership changes hands. No awaken or teardown runs, so components keep their state and
    // tasks continue.
    noteGraphChanged();
    for (auto it = from->roots_.begin(); it != from->roots_.end(); ++it) {
        if (it->get() == o) {
            auto owned = std::move(*it);
            from->roots_.erase(it);
            owned->scene_ = &keep;
            keep.roots_.push_back(std::move(owned));
            return;
        }
    }
}

GameObject* Runtime::createObject(std::string name, GameObject* parent) {
    Scene* scene = scenes_.activeScene();
    if (!parent && !scene) scene = &scenes_.persistentScene();
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = obj.get();
    // Marked as built at once, since no file references are left to resolve. The object is
    // attached before awaken because activeInHierarchy depends on its parent. The returned pointer
    // is not owning; the parent or the scene holds the object.
    raw->built_ = true;
    noteGraphChanged();
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(std::move(obj));
    } else {
        raw->scene_ = scene;
        scene->roots_.push_back(std::move(obj));
    }
    if (raw->activeInHierarchy()) awaken(*raw);
    return raw;
}

GameObject* Runtime::instantiate(const Prefab& prefab, GameObject* parent) {
    if (!prefab.definition) {
        log::error("cannot copy an empty template object");
        return nullptr;
    }
    Scene* scene = parent ? parent->scene() : scenes_.activeScene();
    if (!scene) scene = &scenes_.persistentScene();
    LoadContext ctx(*this, prefab.file.empty() ? "(template)" : prefab.file);
    ctx.scene = scene;
    ctx.parent = parent;
    GameObject* root = SceneLoader::buildObject(*prefab.definition, ctx, parent);
    // Nothing has been awakened yet, so a failed build is simply erased from its parent or scene,
    // with no teardown hooks to run.
    if (!root || !SceneLoader::resolveReferences(ctx)) {
        log::error(ctx.error);
        for (GameObject* r : ctx.roots) {
            auto& list = r->parent_ ? r->parent_->children_ : scene->roots_;
            std::erase_if(list, [r](auto& p) { return p.get() == r; });
        }
        return nullptr;
    }
    // Hooks start only after all references are resolved, so none of them sees a half-linked copy.
    for (GameObject* r : ctx.roots) {
        SceneLoader::markBuilt(*r);
        if (r->activeInHierarchy()) awaken(*r);
    }
    return root;
}

GameObject* Runtime::instantiate(const GameObject& original, GameObject* parent) {
    // Copy through the registered fields: the same path a file load takes.
    std::function<Json(const GameObject&)> write = [&](const GameObject& o) {
        Json j;
        j["name"] = o.name;
        j["tag"] = o.tag;
        j["layer"] = o.layer();
        j["active"] = o.activeSelf();
        const Transform& t = o.transform;
        j["transform"] = {
            {"position", {t.localPosition().x, t.localPosition().y, t.localPosition().z}},
            {"rotation", {t.localEulerAngles().x, t.localEulerAngles().y, t.localEulerAngles().z}},
            {"scale", {t.localScale().x, t.localScale().y, t.localScale().z}}};
        j["components"] = Json::array();
        for (auto& c : o.components()) {
            // A component without a registered type has no name to build it from, so the copy
            // lacks it.
            if (!c->type()) continue;
            Json cj;
            cj["type"] = c->type()->name;
            cj["enabled"] = c->enabled();
            for (auto& f : c->type()->fields) cj[f.name] = f.write(*c);
            j["components"].push_back(cj);
        }
        j["children"] = Json::array();
        for (auto& ch : o.children()) j["children"].push_back(write(*ch));
        return j;
    };
    // The copy takes the values held at this moment, including the active flag, so copying an
    // inactive object gives one that is not awakened yet.
    Prefab p{std::make_shared<Json>(write(original)), "copy of " + original.path()};
    return instantiate(p, parent);
}

void Runtime::invoke(Component* target, std::string_view operation, float delaySeconds) {
    if (!target) return;
    // Keeps its own copy of the name, since the view may not outlive this call, and the object's
    // id, which runDelayedCalls uses to see whether the target still exists.
    delayedCalls_.push_back({target, std::string(operation),
                             time_.time() + std::max(0.0f, delaySeconds),
                             target->gameObject().id()});
}

void Runtime::cancelInvokes(const Component* target) {
    // Cancelled entries are swept by the next delayed-call phase.
    for (auto& c : delayedCalls_)
        if (c.target == target) c.target = nullptr;
}

}  // namespace engine
