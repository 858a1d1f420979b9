// The scene graph: objects with a name, tag, layer, active flag, parent and children and a
// transform, carrying components. Components receive the life-cycle hooks in the frame order
// described in runtime.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/move_log.h"
#include "engine/core/task.h"

namespace engine {

class Component;
class GameObject;
class Runtime;
class Scene;
struct TypeInfo;
// Defined by the physics module; the hooks only pass them on.
class Collider2D;
struct Collision2D;

/// Position, rotation (Euler degrees; a turn of 180 about y mirrors x, which is how sprites
/// face left) and scale, relative to the parent. Writing a different value lists the object
/// and its descendants in every move log (see move_log.h); writing the same value does nothing.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) { moveIndex_.fill(kNotListed); }

    /// Position relative to the parent.
    Vec3 localPosition() const { return localPosition_; }
    /// Rotation relative to the parent, Euler degrees.
    Vec3 localEulerAngles() const { return localEulerAngles_; }
    /// Scale relative to the parent.
    Vec3 localScale() const { return localScale_; }
    /// Sets the position relative to the parent.
    void setLocalPosition(Vec3 p);
    /// Sets the rotation relative to the parent, Euler degrees.
    void setLocalEulerAngles(Vec3 degrees);
    /// Sets the scale relative to the parent.
    void setLocalScale(Vec3 s);

    /// The object this transform belongs to.
    GameObject& gameObject() const { return owner_; }
    /// Position in the world.
    Vec3 position() const;
    /// Moves the object so its world position becomes p.
    void setPosition(Vec3 p);
    /// Maps a point from this transform's local space to the world.
    Vec3 transformPoint(Vec3 local) const;
    /// Maps a world point into this transform's local space.
    Vec3 inverseTransformPoint(Vec3 world) const;
    /// Scale in the world (product of the local scales up the hierarchy; mirroring included).
    Vec2 lossyScale() const;
    /// True if the world transform mirrors x (odd number of 180° y turns / negative x scales).
    bool mirroredX() const;
    /// Rotation about z in the world, degrees.
    float worldRotationZ() const;
    /// The parent's transform, or null for a root object.
    Transform* parent() const;

  private:
    friend struct TransformMemo;
    friend class MoveLog;
    static constexpr std::int32_t kNotListed = -1;
    void write(Vec3& field, Vec3 value);

    GameObject& owner_;
    Vec3 localPosition_{};
    Vec3 localEulerAngles_{};
    Vec3 localScale_{1, 1, 1};
    // The object's place in each move log, or kNotListed.
    std::array<std::int32_t, MoveLog::kMaxLogs> moveIndex_;
    // The local matrix and the fields it was made from: most objects never move, and for
    // them the matrix is a comparison away instead of three cosines and a sine each time.
    mutable Vec3 memoPosition_{}, memoAngles_{}, memoScale_{};
    mutable float memoMatrix_[6] = {};
    mutable bool memoValid_ = false;
};

/// One object of the scene graph. Objects are owned by their parent, roots by their scene.
class GameObject {
  public:
    GameObject(Runtime& runtime, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    /// Layers are numbered 0 to kLayerCount - 1: one bit each of a 32-bit mask.
    static constexpr int kLayerCount = 32;

    std::string name;
    std::string tag = "Untagged";
    Transform transform{*this};

    /// The object's layer, 0 to kLayerCount - 1.
    int layer() const { return layer_; }
    /// Moves the object to another layer (it is listed in the move logs: what sees it may change).
    void setLayer(int layer);

    /// Unique, never reused id of this object within the process.
    std::uint64_t id() const { return id_; }
    /// The runtime this object lives in.
    Runtime& runtime() const { return runtime_; }
    /// The scene that holds this object (its root's scene).
    Scene* scene() const;

    /// The object's own active flag.
    bool activeSelf() const { return activeSelf_; }
    /// True if this object and all its ancestors are active.
    bool activeInHierarchy() const;
    /// Activates or deactivates the object; components get created/enable/disable hooks.
    void setActive(bool active);
    /// True once destroyed (it is then out of the graph and its hooks no longer run).
    bool destroyed() const { return destroyed_; }

    /// The parent object, or null for a root.
    GameObject* parent() const { return parent_; }
    /// The children in order.
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    /// The child at an index.
    GameObject* child(int index) const { return children_.at(index).get(); }
    /// The first direct child with that name, active or not.
    GameObject* findChild(std::string_view childName) const;
    /// Follows a path of child names separated by '/', from this object.
    GameObject* findPath(std::string_view path) const;
    /// The path from the scene root, names joined by '/'.
    std::string path() const;
    /// Moves this object under a new parent (null: a root of the same scene), keeping its
    /// world position when asked.
    void setParent(GameObject* newParent, bool keepWorldPosition = true);

    /// Adds a component of type T and returns it.
    template <class T, class... A>
    T* addComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    /// Adds an already constructed component.
    Component* addComponent(std::unique_ptr<Component> component) {
        Component* raw = component.get();
        attach(std::move(component));
        return raw;
    }
    /// The first component of type T on this object, or null.
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    /// Every component of type T on this object, appended to out.
    template <class T>
    void getComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    /// The first component of type T on this object or its descendants (depth first).
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    /// Every component of type T on this object and its descendants, in hierarchy order.
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        getComponents(out);
        for (auto& ch : children_) ch->getComponentsInChildren(out, includeInactive);
    }
    /// The first component of type T on this object or its ancestors.
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    /// The components in order.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    /// True if the tag matches exactly.
    bool compareTag(std::string_view t) const { return tag == t; }

  private:
    friend class Runtime;
    friend class Scene;
    friend class SceneLoader;
    friend class Component;
    void attach(std::unique_ptr<Component> component);
    void propagateActivation(bool nowActive);

    Runtime& runtime_;
    std::uint64_t id_;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool built_ = false;  // false while a loader is still filling it: no hooks yet
    int layer_ = 0;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;  // set on roots only
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

/// Base of every component. Hooks are called only while the component is enabled and its
/// object active in the hierarchy, except onCreated (once, the first time the object is
/// active) and onDestroyed (once, if onCreated ran).
class Component {
  public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    /// The object carrying this component.
    GameObject& gameObject() const { return *object_; }
    /// The object's transform.
    Transform& transform() const { return object_->transform; }
    /// The runtime the component lives in.
    Runtime& runtime() const { return object_->runtime(); }
    /// The registered type of this component (null if it was added without registration).
    const TypeInfo* type() const { return type_; }

    /// The component's own enabled flag.
    bool enabled() const { return enabled_; }
    /// Enables or disables the component (enable/disable hooks when the object is active).
    void setEnabled(bool e);
    /// Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const;
    /// True once onCreated ran.
    bool created() const { return created_; }
    /// True once its object was destroyed.
    bool destroyed() const { return destroyed_; }

    /// Starts a timed task owned by this component; its first step runs now.
    TaskId startTask(Task task);
    /// Stops one of this component's tasks.
    void stopTask(TaskId id);
    /// Stops every task of this component.
    void stopAllTasks();
    /// Calls the operation of that name on this component after a delay of scaled time.
    void invoke(std::string_view operation, float delaySeconds);

    // Life-cycle hooks.
    /// Once, when the object is first active (scene load in file order, or first activation).
    virtual void onCreated() {}
    /// Each time the component becomes enabled on an active object (right after onCreated).
    virtual void onEnable() {}
    /// Each time it stops being enabled on an active object (and before onDestroyed).
    virtual void onDisable() {}
    /// Once, before its first frame hook.
    virtual void onFirstFrame() {}
    /// Every frame. (The default does nothing; once it has run, the runtime calls it no more.)
    virtual void onFrame();
    /// Every physics step, before the world advances (the default: as onFrame).
    virtual void onPhysicsStep();
    /// Solid contacts, after the step that began, continued or ended them.
    virtual void onCollisionEnter(const Collision2D&) {}
    virtual void onCollisionStay(const Collision2D&) {}
    virtual void onCollisionExit(const Collision2D&) {}
    /// Trigger contacts; the argument is the other object's collider.
    virtual void onTriggerEnter(Collider2D&) {}
    virtual void onTriggerStay(Collider2D&) {}
    virtual void onTriggerExit(Collider2D&) {}
    /// Once, when the object is destroyed (only if onCreated ran).
    virtual void onDestroyed() {}

  private:
    friend class GameObject;
    friend class Runtime;
    friend class SceneLoader;
    friend class Registry;
    GameObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool enabledCalled_ = false;  // onEnable ran and onDisable has not
    bool started_ = false;
    bool defaultFrameHook_ = false;    // onFrame is the default: leave it out of the walk
    bool defaultPhysicsHook_ = false;  // the same for onPhysicsStep
    bool destroyed_ = false;
};

}  // namespace engine
