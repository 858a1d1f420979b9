/*
 * Works out where objects stand in the world and runs the life cycle of the scene graph. World
 * queries fold one local 2D matrix per ancestor into a single map; only local matrices are
 * memoised, so moving a parent leaves nothing stale in its descendants. Changes to transforms,
 * layers, active flags and parent links are reported to the runtime. Waking goes through the
 * runtime while deactivation is walked here, with enabledCalled_ pairing onDisable with an earlier
 * onEnable.
 */
#include "engine/core/object.h"

#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// A 2D affine map (x, y) -> (a x + c y + tx, b x + d y + ty), plus a z offset.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, tz = 0;
    // The inner map acts first. A parent scaled by 3 at x 10 with a child at x 2 gives tx = 3 * 2
    // + 10 = 16.
    Affine then(const Affine& inner) const {  // this * inner
        return {a * inner.a + c * inner.b,
                b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,
                b * inner.c + d * inner.d,
                a * inner.tx + c * inner.ty + tx,
                b * inner.tx + d * inner.ty + ty,
                tz + inner.tz};
    }
    Vec3 apply(Vec3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, p.z + tz}; }
    // Returns false and leaves out untouched when the map flattens the plane, as a zero scale
    // does. Otherwise the 2 by 2 part is inverted first, because the new offset is the old one
    // sent back through it: scale 2 with tx 6 gives a = 0.5 and tx = -3, so 10 returns to 2.
    bool invert(Affine& out) const {
        float det = a * d - b * c;
        if (std::fabs(det) < 1e-12f) return false;
        float id = 1.0f / det;
        out.a = d * id;
        out.b = -b * id;
        out.c = -c * id;
        out.d = a * id;
        out.tx = -(out.a * tx + out.c * ty);
        out.ty = -(out.b * tx + out.d * ty);
        out.tz = -tz;
        return true;
    }
};

// (a, b) is where the x axis lands and (c, d) where the y axis lands, scaled before being turned
// about z. With a z angle of 90 and scale (2, 1), a = 0, b = 2, c = -1 and d = 0, so (1, 0) maps
// to (0, 2). The z scale plays no part.
Affine computeLocalMatrix(const Transform& t) {
    const Vec3 angles = t.localEulerAngles(), scale = t.localScale(), position = t.localPosition();
    const float rz = angles.z * kDegToRad;
    // A turn about y (or x) seen in 2D is a mirror of x (or y) by its cosine.
    const float fx = std::cos(angles.y * kDegToRad);
    const float fy = std::cos(angles.x * kDegToRad);
    const float sx = scale.x * fx, sy = scale.y * fy;
    const float cz = std::cos(rz), sz = std::sin(rz);
    Affine m;
    m.a = cz * sx;
    m.b = sz * sx;
    m.c = -sz * sy;
    m.d = cz * sy;
    m.tx = position.x;
    m.ty = position.y;
    m.tz = position.z;
    return m;
}

}  // namespace

// Compared bit for bit, so that a memo is only ever used for the very same inputs (0 and -0,
// or two NaNs, are told apart as the computation would).
struct TransformMemo {
    static bool same(const Vec3& a, const Vec3& b) {
        return std::memcmp(&a, &b, sizeof(Vec3)) == 0;
    }
    static Affine local(const Transform& t) {
        if (!t.memoValid_ || !same(t.localPosition_, t.memoPosition_) ||
            !same(t.localEulerAngles_, t.memoAngles_) || !same(t.localScale_, t.memoScale_)) {
            const Affine m = computeLocalMatrix(t);
            const float parts[6] = {m.a, m.b, m.c, m.d, m.tx, m.ty};
            std::memcpy(t.memoMatrix_, parts, sizeof parts);
            t.memoPosition_ = t.localPosition_;
            t.memoAngles_ = t.localEulerAngles_;
            t.memoScale_ = t.localScale_;
            t.memoValid_ = true;
            return m;
        }
        const float* q = t.memoMatrix_;
        // The memo holds six floats and no z offset. The position has just been found equal to the
        // remembered one, so its live z is the right one.
        return {q[0], q[1], q[2], q[3], q[4], q[5], t.localPosition_.z};
    }
};

namespace {
Affine localMatrix(const Transform& t) {
    return TransformMemo::local(t);
}

Affine worldMatrix(const Transform& t) {
    Affine m = localMatrix(t);
    for (Transform* p = t.parent(); p; p = p->parent()) m = localMatrix(*p).then(m);
    return m;
}
}  // namespace

Transform* Transform::parent() const {
    GameObject* p = owner_.parent();
    return p ? &p->transform : nullptr;
}
Vec3 Transform::position() const {
    return transformPoint({0, 0, 0});
}
Vec3 Transform::transformPoint(Vec3 local) const {
    return worldMatrix(*this).apply(local);
}
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Affine inv;
    // Without an inverse, for instance under a zero scale, the answer is this transform's own
    // local position.
    if (!worldMatrix(*this).invert(inv)) return localPosition_;
    return inv.apply(world);
}
void Transform::setPosition(Vec3 p) {
    if (Transform* par = parent()) {
        setLocalPosition(par->inverseTransformPoint(p));
    } else {
        setLocalPosition(p);
    }
}
void Transform::setLocalPosition(Vec3 p) {
    write(localPosition_, p);
}
void Transform::setLocalEulerAngles(Vec3 degrees) {
    write(localEulerAngles_, degrees);
}
void Transform::setLocalScale(Vec3 s) {
    write(localScale_, s);
}
void Transform::write(Vec3& field, Vec3 value) {
    // Bit for bit, as the memo compares: a rewrite of the same value (every layout pass does
    // it) moves nothing and lists nothing, while -0 over 0 is still stored as it was written.
    if (TransformMemo::same(field, value)) return;
    field = value;
    owner_.runtime().noteMoved(owner_);
}
// The scales are the lengths of the two axis columns. Lengths carry no sign, so a negative
// determinant is charged to x: on a root, a local scale of (2, -3) reads as (-2, 3), and (-2, -3)
// as (2, 3).
Vec2 Transform::lossyScale() const {
    Affine m = worldMatrix(*this);
    float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
    if (m.a * m.d - m.b * m.c < 0) sx = -sx;
    return {sx, sy};
}
bool Transform::mirroredX() const {
    Affine m = worldMatrix(*this);
    return m.a * m.d - m.b * m.c < 0;
}
// Measures the angle of the x axis after undoing a mirror. With a y turn of 180 and a z angle of
// 30 the axis points to 210 degrees; the flip brings the result back to 30.
float Transform::worldRotationZ() const {
    Affine m = worldMatrix(*this);
    float flip = (m.a * m.d - m.b * m.c < 0) ? -1.0f : 1.0f;
    return std::atan2(m.b * flip, m.a * flip) / kDegToRad;
}

// ---- GameObject -------------------------------------------------------------------------

GameObject::GameObject(Runtime& runtime, std::string n) : name(std::move(n)), runtime_(runtime) {
    id_ = runtime_.registerObject(this);
}

GameObject::~GameObject() {
    // Children first, then components, so a component's destructor still sees its object.
    children_.clear();
    components_.clear();
    runtime_.forgetMoves(*this);
    runtime_.unregisterObject(id_);
}

void GameObject::setLayer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    runtime_.noteLayerChanged(*this);
}

Scene* GameObject::scene() const {
    const GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->scene_;
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return !destroyed_;
}

void GameObject::setActive(bool active) {
    if (active == activeSelf_ || destroyed_) return;
    const bool parentActive = !parent_ || parent_->activeInHierarchy();
    activeSelf_ = active;
    runtime_.noteGraphChanged();
    // The flag is stored in any case, but no hooks run while a loader is still filling the object,
    // or when an inactive ancestor means that nothing effectively changed.
    if (!built_ || !parentActive) return;
    propagateActivation(active);
}

void GameObject::propagateActivation(bool nowActive) {
    if (nowActive) {
        runtime_.awaken(*this);
        return;
    }
    // Deactivation: disable hooks and task stops, depth first, for what was active.
    for (auto& c : components_) {
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            c->onDisable();
        }
        runtime_.tasks().stopAll(c.get());
    }
    for (auto& ch : children_)
        if (ch->activeSelf_) ch->propagateActivation(false);
}

GameObject* GameObject::findChild(std::string_view childName) const {
    for (auto& c : children_)
        if (c->name == childName) return c.get();
    return nullptr;
}

// An empty path is this object, and empty parts are skipped, so "/A", "A/" and "A" agree. Going
// above a root or naming a missing child makes cur null, which ends the walk and is returned.
GameObject* GameObject::findPath(std::string_view p) const {
    const GameObject* cur = this;
    while (!p.empty() && cur) {
        auto slash = p.find('/');
        std::string_view part = p.substr(0, slash);
        if (part == "..")
            cur = cur->parent_;
        else if (!part.empty() && part != ".")
            cur = cur->findChild(part);
        if (slash == std::string_view::npos) break;
        p.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

std::string GameObject::path() const {
    std::string p = name;
    for (const GameObject* o = parent_; o; o = o->parent_) p = o->name + "/" + p;
    return p;
}

void GameObject::setParent(GameObject* newParent, bool keepWorldPosition) {
    if (newParent == parent_ || newParent == this) return;
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) {
            log::error("cannot make \"" + name + "\" a child of its own descendant");
            return;
        }
    // Position and scene are read while the old chain is intact, since both depend on it.
    Vec3 world = transform.position();
    Scene* sc = scene();
    std::unique_ptr<GameObject> self;
    auto& from = parent_ ? parent_->children_ : sc->roots_;
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->get() == this) {
            // Ownership is taken out before the erase, which would otherwise delete the object.
            self = std::move(*it);
            from.erase(it);
            break;
        }
    if (!self) return;
    runtime_.noteGraphChanged();
    if (newParent) {
        parent_ = newParent;
        scene_ = nullptr;
        newParent->children_.push_back(std::move(self));
    } else {
        parent_ = nullptr;
        scene_ = sc;
        sc->roots_.push_back(std::move(self));
    }
    // Only the position is kept; rotation and scale now combine with the new parent's. An object
    // at world x 12 put under an unscaled, unturned parent at x 10 gets local x 2.
    if (keepWorldPosition) transform.setPosition(world);
    // Under another parent the whole subtree may sit elsewhere, whatever its own fields say.
    runtime_.noteMoved(*this);
}

void GameObject::attach(std::unique_ptr<Component> component) {
    component->object_ = this;
    Component* raw = component.get();
    components_.push_back(std::move(component));
    runtime_.noteGraphChanged();
    // A component added to a live, active object starts its life at once.
    if (built_ && activeInHierarchy()) {
        raw->created_ = true;
        raw->onCreated();
        // onCreated may have disabled or destroyed the component or deactivated the object, so
        // these conditions are read afresh.
        if (raw->enabled_ && !raw->destroyed_ && activeInHierarchy()) {
            raw->enabledCalled_ = true;
            raw->onEnable();
        }
    }
}

// ---- Component --------------------------------------------------------------------------

Component::~Component() {
    // A component that was never attached has no runtime to tell. For the others, tasks and
    // delayed calls left behind would reach a dead component.
    if (object_) {
        object_->runtime().tasks().stopAll(this);
        object_->runtime().cancelInvokes(this);
    }
}

void Component::setEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    if (object_) object_->runtime().noteGraphChanged();
    if (!object_ || !object_->built_ || !object_->activeInHierarchy() || destroyed_) return;
    if (e) {
        if (!created_) {
            created_ = true;
            onCreated();
        }
        // onCreated may have called setEnabled itself: enabled_ catches a switch back to off,
        // enabledCalled_ an onEnable that has already run.
        if (!enabledCalled_ && enabled_) {
            enabledCalled_ = true;
            onEnable();
        }
    } else if (enabledCalled_) {
        enabledCalled_ = false;
        onDisable();
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

TaskId Component::startTask(Task task) {
    // The enabled flag is not asked, so a disabled component on an active object may start tasks.
    // An inactive object may not, in keeping with propagateActivation, which stops them.
    if (destroyed_ || !object_->activeInHierarchy()) {
        log::warning("a timed task cannot start on the inactive object \"" + object_->path() +
                     "\"");
        return 0;
    }
    return runtime().tasks().start(this, std::move(task));
}
void Component::stopTask(TaskId id) {
    runtime().tasks().stop(id);
}
void Component::stopAllTasks() {
    runtime().tasks().stopAll(this);
}
void Component::invoke(std::string_view operation, float delaySeconds) {
    runtime().invoke(this, operation, delaySeconds);
}

// Running at all shows that the type does not replace the hook, and the mark lets the runtime
// leave it out of the walk. An override must therefore not call this base version, or it would be
// left out itself.
void Component::onFrame() {
    defaultFrameHook_ = true;
    runtime().hooksLearnt_ = true;
}

void Component::onPhysicsStep() {
    defaultPhysicsHook_ = true;
    runtime().hooksLearnt_ = true;
}

}  // namespace engine
