#include "engine/physics/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/move_log.h"
#include "engine/core/runtime.h"
#include "engine/physics/box2d_glue.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"

namespace engine {

namespace {
// A collider is rebuilt when its map onto the body moves by more than this (in world units or
// as a fraction of its scale): far below anything visible, far above float rounding of the
// transform write-back.
constexpr float kPlacementTolerance = 1e-4f;
// Box2D refuses edges shorter than its linear slop and polygons without area.
constexpr float kMinEdge = 1.5f * b2_linearSlop;
constexpr float kMinArea = 1e-5f;
// A ray cast reaches at most this far (an "infinite" distance is clamped to it).
constexpr float kMaxRayDistance = 1e6f;
// New Box2D shapes are paired ahead of the step when a removal comes after more than these.
constexpr int kPairNewShapesAbove = 256;

b2BodyType toBox2D(BodyType t) {
    switch (t) {
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Static:
            return b2_staticBody;
        default:
            return b2_dynamicBody;
    }
}

int layerOf(const Collider2D& c) {
    return std::clamp(c.gameObject().layer(), 0, PhysicsSettings::kLayerCount - 1);
}

std::uint32_t layerBit(int layer) {
    return 1u << static_cast<unsigned>(layer);
}

bool finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// An object's place in the world: position, rotation about z in degrees, signed axis scale
// (x negative when mirrored).
struct Pose {
    Vec2 position;
    float rotation;
    Vec2 scale;
};
Pose poseOf(const Transform& t) {
    return {t.position().xy(), t.worldRotationZ(), t.lossyScale()};
}

// The map from the collider's local space onto its body's space: [a b c d tx ty] with
// p' = (a x + c y + tx, b x + d y + ty). On the ground (at the origin, angle 0) it is the
// object's world pose itself, to the bit.
void placementOn(const Pose& pose, const b2Body& body, float out[6]) {
    const float bodyAngle = body.GetAngle();
    const float rel = pose.rotation * kDegToRad - bodyAngle;
    const float cr = std::cos(rel), sr = std::sin(rel);
    out[0] = cr * pose.scale.x;
    out[1] = sr * pose.scale.x;
    out[2] = -sr * pose.scale.y;
    out[3] = cr * pose.scale.y;
    const b2Vec2 bp = body.GetPosition();
    const float dx = pose.position.x - bp.x, dy = pose.position.y - bp.y;
    const float cb = std::cos(bodyAngle), sb = std::sin(bodyAngle);
    out[4] = cb * dx + sb * dy;
    out[5] = -sb * dx + cb * dy;
}

// On a rigid body the transforms written back from the body jitter by float rounding, which
// the tolerance absorbs. On the ground nothing writes back: any change is a move by code, and
// world coordinates would make a relative tolerance visible far from the origin.
bool placementMoved(const float a[6], const float b[6], bool onGround) {
    for (int i = 0; i < 6; ++i) {
        if (onGround ? a[i] != b[i]
                     : std::fabs(a[i] - b[i]) > kPlacementTolerance * (1.0f + std::fabs(b[i])))
            return true;
    }
    return false;
}

std::string describeCollider(const Collider2D& c) {
    return std::string(c.type() ? c.type()->name : "collider") + " on \"" + c.gameObject().path() +
           "\"";
}
}  // namespace

// ---- Box2D callbacks: they only record; nothing reaches game code inside the step ---------

class PhysicsWorld::Callbacks : public b2ContactListener, public b2ContactFilter {
  public:
    explicit Callbacks(PhysicsWorld& world) : world_(world) {}
    void BeginContact(b2Contact* c) override { world_.contactBegan(c); }
    void EndContact(b2Contact* c) override { world_.contactEnded(c); }
    void PreSolve(b2Contact* c, const b2Manifold*) override { world_.contactUpdated(c); }
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        const Collider2D* ca = colliderOf(a);
        const Collider2D* cb = colliderOf(b);
        if (!ca || !cb) return true;
        return world_.settings_.layersCollide(ca->builtLayer_, cb->builtLayer_);
    }

  private:
    PhysicsWorld& world_;
};

// ---- shapes: from the collider's local space onto its body -----------------------------------

class PhysicsWorld::Sink : public ShapeSink {
  public:
    Sink(Collider2D& collider, b2Body& body, const float placement[6], Vec2 axisScale)
        : collider_(collider), body_(body), m_(placement), axisScale_(axisScale) {}

    Vec2 axisScale() const override { return axisScale_; }

    void polygon(const Vec2* points, int count) override {
        if (count < 3 || count > b2_maxPolygonVertices) return skip();
        b2Vec2 v[b2_maxPolygonVertices];
        float area2 = 0;
        for (int i = 0; i < count; ++i) {
            if (!finite(points[i])) return skip();
            v[i] = map(points[i]);
        }
        for (int i = 0; i < count; ++i) {
            const b2Vec2& p = v[i];
            const b2Vec2& q = v[(i + 1) % count];
            if (b2Distance(p, q) < kMinEdge) return skip();
            area2 += p.x * q.y - q.x * p.y;
        }
        if (std::fabs(area2) * 0.5f < kMinArea) return skip();
        b2PolygonShape shape;
        shape.Set(v, count);
        add(shape);
    }

    void circle(Vec2 localCenter, float worldRadius) override {
        if (!finite(localCenter) || !std::isfinite(worldRadius) || worldRadius < kMinEdge)
            return skip();
        b2CircleShape shape;
        shape.m_p = map(localCenter);
        shape.m_radius = worldRadius;
        add(shape);
    }

    void loop(const Vec2* points, int count) override {
        loopPoints_.clear();
        for (int i = 0; i < count; ++i) {
            if (!finite(points[i])) return skip();
            const b2Vec2 p = map(points[i]);
            // Points closer than Box2D accepts are merged (a tiny scale makes whole loops vanish).
            if (!loopPoints_.empty() && b2Distance(loopPoints_.back(), p) < kMinEdge) continue;
            loopPoints_.push_back(p);
        }
        while (loopPoints_.size() > 1 &&
               b2Distance(loopPoints_.back(), loopPoints_.front()) < kMinEdge)
            loopPoints_.pop_back();
        if (loopPoints_.size() < 3) return skip();
        // A mirror reverses the winding; keep the solid side on the left.
        if (m_[0] * m_[3] - m_[1] * m_[2] < 0) std::reverse(loopPoints_.begin(), loopPoints_.end());
        b2ChainShape shape;
        shape.CreateLoop(loopPoints_.data(), static_cast<int32>(loopPoints_.size()));
        add(shape);
    }

    int skipped = 0;

  private:
    b2Vec2 map(Vec2 p) const {
        return {m_[0] * p.x + m_[2] * p.y + m_[4], m_[1] * p.x + m_[3] * p.y + m_[5]};
    }
    void skip() { ++skipped; }
    void add(const b2Shape& shape) {
        b2FixtureDef def;
        def.shape = &shape;
        def.friction = std::max(0.0f, collider_.friction_);
        def.restitution = std::clamp(collider_.bounciness_, 0.0f, 1.0f);
        // Mass comes from the rigid body's own field; density only places the centre of mass,
        // which triggers do not move.
        def.density = collider_.isTrigger_ ? 0.0f : 1.0f;
        def.isSensor = collider_.isTrigger_;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&collider_);
        collider_.fixtures_.push_back(body_.CreateFixture(&def));
    }

    Collider2D& collider_;
    b2Body& body_;
    const float* m_;
    Vec2 axisScale_;
    std::vector<b2Vec2> loopPoints_;
};

// ---- the service ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Runtime& runtime, PhysicsSettings settings)
    : runtime_(runtime), moves_(runtime.openMoveLog()), settings_(std::move(settings)) {
    callbacks_ = std::make_unique<Callbacks>(*this);
    world_ = std::make_unique<b2World>(b2Vec2(settings_.gravity.x, settings_.gravity.y));
    world_->SetContactListener(callbacks_.get());
    world_->SetContactFilter(callbacks_.get());
    // Sleeping bodies keep stale contacts and miss colliders that appear next to them (a
    // ratio map switched in under a resting player); the game has few bodies, so none sleep.
    world_->SetAllowSleeping(false);
    events_.reserve(64);
    pairs_.reserve(64);
}

PhysicsWorld::~PhysicsWorld() {
    // Components still registered outlive the world only when the runtime goes down; leave
    // them without dangling handles.
    for (Collider2D* c : colliders_) {
        c->world_ = nullptr;
        c->body_ = nullptr;
        c->rigidBody_ = nullptr;
        c->fixtures_.clear();
    }
    for (RigidBody2D* rb : bodies_) {
        rb->world_ = nullptr;
        rb->body_ = nullptr;
    }
    ground_ = nullptr;
    world_.reset();
}

void PhysicsWorld::setGravity(Vec2 g) {
    settings_.gravity = g;
    world_->SetGravity({g.x, g.y});
}

std::uint32_t PhysicsWorld::layerMaskOf(std::initializer_list<std::string_view> names) const {
    std::uint32_t mask = 0;
    for (std::string_view n : names) {
        const int layer = settings_.layerNamed(n);
        if (layer < 0) {
            log::error("there is no physics layer named \"" + std::string(n) + "\"");
            continue;
        }
        mask |= layerBit(layer);
    }
    return mask;
}

int PhysicsWorld::bodyCount() const {
    return world_->GetBodyCount();
}

// ---- bodies --------------------------------------------------------------------------------

void PhysicsWorld::addBody(RigidBody2D& rb) {
    if (!rb.body_) createBody(rb);
    // Colliders below it that stood on their own (or on a farther body) now move with it.
    for (std::size_t i = 0; i < colliders_.size(); ++i)
        if (bodyFor(*colliders_[i]) != colliders_[i]->rigidBody_) attach(*colliders_[i]);
}

void PhysicsWorld::createBody(RigidBody2D& rb) {
    if (rb.world_ != this) {
        rb.world_ = this;
        bodies_.push_back(&rb);
    }
    const Pose pose = poseOf(rb.transform());
    const RigidBody2D::Applied w = rb.wanted();
    b2BodyDef def;
    def.type = toBox2D(w.bodyType);
    def.position.Set(pose.position.x, pose.position.y);
    def.angle = pose.rotation * kDegToRad;
    def.linearVelocity.Set(rb.pendingVelocity_.x, rb.pendingVelocity_.y);
    def.angularVelocity = rb.pendingAngularVelocity_ * kDegToRad;
    def.linearDamping = std::max(0.0f, w.linearDrag);
    def.angularDamping = std::max(0.0f, w.angularDrag);
    def.gravityScale = w.gravityScale;
    def.fixedRotation = w.fixedRotation;
    def.bullet = w.continuousCollision;
    def.enabled = w.simulated;
    def.allowSleep = false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
    rb.body_ = world_->CreateBody(&def);
    rb.applied_ = w;
    rb.syncedPosition_ = pose.position;
    rb.syncedAngle_ = pose.rotation;
    if (rb.pendingForce_.x != 0 || rb.pendingForce_.y != 0)
        rb.body_->ApplyForceToCenter({rb.pendingForce_.x, rb.pendingForce_.y}, true);
    rb.pendingForce_ = {};
    applyMass(rb);
}

void PhysicsWorld::applyBodySettings(RigidBody2D& rb) {
    const RigidBody2D::Applied w = rb.wanted();
    b2Body* b = rb.body_;
    // A type change cuts the body's Box2D contacts; the pairs carry on if they touch again in
    // the coming step.
    if (w.bodyType != rb.applied_.bodyType) b->SetType(toBox2D(w.bodyType));
    b->SetLinearDamping(std::max(0.0f, w.linearDrag));
    b->SetAngularDamping(std::max(0.0f, w.angularDrag));
    b->SetGravityScale(w.gravityScale);
    b->SetFixedRotation(w.fixedRotation);
    b->SetBullet(w.continuousCollision);
    if (b->IsEnabled() != w.simulated) b->SetEnabled(w.simulated);
    rb.applied_ = w;
    applyMass(rb);
}

void PhysicsWorld::applyMass(RigidBody2D& rb) {
    b2Body* b = rb.body_;
    if (!b || b->GetType() != b2_dynamicBody) return;
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    const float mass = rb.mass > 0 && std::isfinite(rb.mass) ? rb.mass : 1.0f;
    const float c2 = b2Dot(md.center, md.center);
    const float centroidInertia = md.I - md.mass * c2;
    // The shapes' inertia scaled to the chosen mass; none when the shapes have no area.
    md.I = md.mass > 0 && centroidInertia > 0 ? centroidInertia * (mass / md.mass) + mass * c2 : 0;
    md.mass = mass;
    b->SetMassData(&md);
}

RigidBody2D* PhysicsWorld::bodyFor(const Collider2D& c) const {
    for (const GameObject* o = &c.gameObject(); o; o = o->parent())
        if (auto* rb = o->getComponent<RigidBody2D>())
            if (rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void PhysicsWorld::removeBody(RigidBody2D& rb, bool dying) {
    if (rb.world_ != this) return;
    if (rb.body_) {
        for (Collider2D* c : colliders_) {
            if (c->rigidBody_ != &rb) continue;
            c->fixtures_.clear();  // they go with the body
            c->body_ = nullptr;
            c->rigidBody_ = nullptr;
            if (!c->needsAttach_) {
                c->needsAttach_ = true;
                ++pendingAttach_;
            }
        }
        rb.pendingVelocity_ = rb.velocity();
        rb.pendingAngularVelocity_ = rb.angularVelocity();
        world_->DestroyBody(rb.body_);
        rb.body_ = nullptr;
    }
    std::erase(bodies_, &rb);
    rb.world_ = nullptr;
    // Its colliders stand on their own from now on, unless they are going too.
    if (!dying) attachPending();
}

void PhysicsWorld::forgetBody(RigidBody2D& rb) {
    removeBody(rb, true);
}

// ---- colliders -----------------------------------------------------------------------------

void PhysicsWorld::addCollider(Collider2D& c) {
    if (c.world_ == this) return;
    c.world_ = this;
    if (c.serial_ == 0) c.serial_ = ++nextSerial_;
    c.registration_ = ++registrations_;
    colliders_.push_back(&c);
    if (c.shapeFollowsOtherData()) followers_.push_back(&c);
    c.needsAttach_ = true;
    ++pendingAttach_;
    attach(c);
}

void PhysicsWorld::destroyFixtures(Collider2D& c) {
    // Box2D searches its whole list of new shapes for each one it removes: after a large map
    // was built, removing many of them (hidden ratio maps switched off) would cost the square
    // of the map. Pairing the new shapes first, as the coming step would, empties that list;
    // it only creates Box2D contacts (begin notifications come from the step's collide).
    if (newProxies_ > kPairNewShapesAbove && !c.fixtures_.empty()) {
        const_cast<b2ContactManager&>(world_->GetContactManager()).FindNewContacts();
        newProxies_ = 0;
    }
    if (c.body_)
        for (b2Fixture* f : c.fixtures_) c.body_->DestroyFixture(f);
    c.fixtures_.clear();
}

b2Body* PhysicsWorld::ground() {
    if (!ground_) {
        b2BodyDef def;
        def.type = b2_staticBody;
        ground_ = world_->CreateBody(&def);
    }
    return ground_;
}

void PhysicsWorld::rideOn(Collider2D& c, b2Body* body) {
    if (c.body_ == body) return;
    const bool leavesGround = c.body_ && c.body_ == ground_;
    if (body && body == ground_) ++groundRiders_;
    c.body_ = body;
    if (leavesGround && --groundRiders_ == 0) {
        world_->DestroyBody(ground_);
        ground_ = nullptr;
    }
}

void PhysicsWorld::attach(Collider2D& c) {
    if (c.needsAttach_) {
        c.needsAttach_ = false;
        --pendingAttach_;
    }
    destroyFixtures(c);
    RigidBody2D* rb = bodyFor(c);
    if (rb && !rb->body_) createBody(*rb);
    const Pose pose = poseOf(c.transform());
    rideOn(c, rb ? rb->body_ : ground());
    RigidBody2D* previous = c.rigidBody_;
    c.rigidBody_ = rb;
    placementOn(pose, *c.body_, c.placement_);
    c.builtLayer_ = layerOf(c);
    c.builtTrigger_ = c.isTrigger_;
    c.builtDigest_ = c.shapeDigest();
    Sink sink(c, *c.body_, c.placement_, {std::fabs(pose.scale.x), std::fabs(pose.scale.y)});
    c.buildShapes(sink);
    for (const b2Fixture* f : c.fixtures_) newProxies_ += f->GetShape()->GetChildCount();
    if (sink.skipped > 0)
        log::warning(describeCollider(c) +
                     ": part of its shape is too small or not a valid polygon and was left out");
    if (rb) applyMass(*rb);
    if (previous && previous != rb) applyMass(*previous);
}

void PhysicsWorld::attachPending() {
    if (pendingAttach_ <= 0) return;
    // Colliders of objects on their way out (deactivated in this very call) wait for their
    // own disable hook instead.
    for (std::size_t i = 0; i < colliders_.size(); ++i)
        if (colliders_[i]->needsAttach_ && colliders_[i]->isActiveAndEnabled())
            attach(*colliders_[i]);
}

void PhysicsWorld::removeCollider(Collider2D& c, bool dying) {
    if (c.world_ != this) return;
    destroyFixtures(c);
    rideOn(c, nullptr);
    if (RigidBody2D* rb = c.rigidBody_) applyMass(*rb);
    c.rigidBody_ = nullptr;
    if (c.needsAttach_) {
        c.needsAttach_ = false;
        --pendingAttach_;
    }
    colliders_.erase(std::lower_bound(colliders_.begin(), colliders_.end(), &c, registeredBefore));
    if (c.changeNoted_) {
        c.changeNoted_ = false;
        std::erase(changed_, &c);
    }
    std::erase(followers_, &c);
    cutPairs(c, true);
    c.world_ = nullptr;
    // A dying object hears nothing more; the other sides hear once it has left the graph.
    if (!dying) drainEvents();
}

void PhysicsWorld::forgetCollider(Collider2D& c) {
    removeCollider(c, true);
    // Its memory is going: no queued notification may point at it any more.
    for (ContactEvent& e : events_)
        if (e.sides.a == &c || e.sides.b == &c) e.sides.a = e.sides.b = nullptr;
}

// ---- the step ------------------------------------------------------------------------------

bool PhysicsWorld::registeredBefore(const Collider2D* a, const Collider2D* b) {
    return a->registration_ < b->registration_;
}

void PhysicsWorld::syncBeforeStep() {
    // Which body a collider rides on, and whether a registration is still active, change only
    // with the object graph: between graph changes those walks up the hierarchy are skipped.
    const bool graphChanged = syncedGraphVersion_ != runtime_.graphVersion();
    syncedGraphVersion_ = runtime_.graphVersion();
    // Registrations whose component stopped without its disable hook (never expected).
    if (graphChanged) {
        for (std::size_t i = bodies_.size(); i-- > 0;)
            if (i < bodies_.size() && !bodies_[i]->isActiveAndEnabled())
                removeBody(*bodies_[i], true);
        for (std::size_t i = colliders_.size(); i-- > 0;)
            if (i < colliders_.size() && !colliders_[i]->isActiveAndEnabled())
                removeCollider(*colliders_[i], true);
    }

    for (RigidBody2D* rb : bodies_) {
        if (rb->wanted() != rb->applied_) applyBodySettings(*rb);
        const Transform& t = rb->transform();
        const Vec2 p = t.position().xy();
        const float a = t.worldRotationZ();
        if (p != rb->syncedPosition_ || a != rb->syncedAngle_) {  // moved by code: teleport
            rb->body_->SetTransform({p.x, p.y}, a * kDegToRad);
            rb->body_->SetAwake(true);
            rb->syncedPosition_ = p;
            rb->syncedAngle_ = a;
        }
    }
    attachPending();
    // Only the colliders that may have changed since the last step are looked at: those on
    // objects the move log lists (moved, under a moved ancestor, re-parented or on another
    // layer), those whose fields were set, and those whose shape follows a tilemap that
    // changed. The rest sit where they were built, on bodies that did not move either (a body
    // that moves writes its transform back, which lists its objects for the next step), and
    // ride on the same body: a collider changes bodies only when it is re-parented (listed) or
    // when a body comes or goes, which re-attaches its colliders at once. They are looked at
    // in the world's order, as a walk of all would.
    toSync_.clear();
    auto queue = [this](Collider2D& c) {
        if (c.syncQueued_) return;
        c.syncQueued_ = true;
        toSync_.push_back(&c);
    };
    for (GameObject* o : moves_.moved())
        for (auto& component : o->components())
            if (auto* c = dynamic_cast<Collider2D*>(component.get()); c && c->world_ == this)
                queue(*c);
    for (Collider2D* c : changed_) queue(*c);
    for (Collider2D* c : followers_)
        if (c->shapeDigest() != c->builtDigest_) queue(*c);
    std::sort(toSync_.begin(), toSync_.end(), registeredBefore);
    for (Collider2D* c : toSync_) {
        c->syncQueued_ = false;
        syncCollider(*c, graphChanged);
    }
    toSync_.clear();
    for (Collider2D* c : changed_) c->changeNoted_ = false;
    changed_.clear();
    moves_.clear();
}

void PhysicsWorld::colliderChanged(Collider2D& c) {
    if (c.changeNoted_) return;
    c.changeNoted_ = true;
    changed_.push_back(&c);
}

void PhysicsWorld::syncCollider(Collider2D& c, bool graphChanged) {
    if (!c.body_ || (graphChanged && bodyFor(c) != c.rigidBody_)) {
        attach(c);
        return;
    }
    if (c.isTrigger_ != c.builtTrigger_) {
        // Solid and trigger contacts are told apart: end the old kind, begin the new one.
        cutPairs(c, true);
        attach(c);
        return;
    }
    float placement[6];
    placementOn(poseOf(c.transform()), *c.body_, placement);
    // A collider on the ground that moved is rebuilt in its new place.
    if (placementMoved(placement, c.placement_, c.body_ == ground_) ||
        c.shapeDigest() != c.builtDigest_) {
        attach(c);  // its contacts carry on through the rebuild
        return;
    }
    const int layer = layerOf(c);
    if (layer != c.builtLayer_) {
        c.builtLayer_ = layer;
        for (b2Fixture* f : c.fixtures_) f->Refilter();
    }
}

void PhysicsWorld::writeBack() {
    for (RigidBody2D* rb : bodies_) {
        b2Body* b = rb->body_;
        if (!b || b->GetType() == b2_staticBody) continue;
        Transform& t = rb->transform();
        const b2Vec2 p = b->GetPosition();
        if (p.x != rb->syncedPosition_.x || p.y != rb->syncedPosition_.y) {
            t.setPosition({p.x, p.y, t.position().z});
            rb->syncedPosition_ = t.position().xy();
        }
        if (rb->applied_.fixedRotation) continue;
        const float target = b->GetAngle() * kRadToDeg;
        float delta = std::remainder(target - t.worldRotationZ(), 360.0f);
        if (std::fabs(delta) < 1e-5f) continue;
        Vec3 angles = t.localEulerAngles();
        angles.z += delta;
        t.setLocalEulerAngles(angles);
        // Under a mirrored parent a local turn runs the other way round.
        if (std::fabs(std::remainder(target - t.worldRotationZ(), 360.0f)) > std::fabs(delta)) {
            angles.z -= 2 * delta;
            t.setLocalEulerAngles(angles);
        }
        rb->syncedAngle_ = t.worldRotationZ();
    }
}

void PhysicsWorld::onPhysicsStep(float step) {
    drainEvents();
    syncBeforeStep();
    world_->Step(step, kVelocityIterations, kPositionIterations);
    newProxies_ = 0;
    writeBack();
    collectEvents();
    drainEvents();
}

void PhysicsWorld::onObjectDestroyed(GameObject& object) {
    auto within = [&object](const GameObject& o) {
        for (const GameObject* p = &o; p; p = p->parent())
            if (p == &object) return true;
        return false;
    };
    for (std::size_t i = colliders_.size(); i-- > 0;)
        if (i < colliders_.size() && within(colliders_[i]->gameObject()))
            removeCollider(*colliders_[i], true);
    for (std::size_t i = bodies_.size(); i-- > 0;)
        if (i < bodies_.size() && within(bodies_[i]->gameObject())) removeBody(*bodies_[i], true);
    drainEvents();
}

// ---- queries -------------------------------------------------------------------------------

void PhysicsWorld::queryCircle(Vec2 center, float radius, std::uint32_t layerMask) {
    queryHits_.clear();
    queryTested_.clear();
    if (!finite(center) || !std::isfinite(radius) || radius < 0) return;
    attachPending();
    b2CircleShape circle;
    circle.m_p.Set(center.x, center.y);
    circle.m_radius = radius;
    b2Transform identity;
    identity.SetIdentity();
    b2AABB box;
    box.lowerBound.Set(center.x - radius, center.y - radius);
    box.upperBound.Set(center.x + radius, center.y + radius);

    struct Query : b2QueryCallback {
        PhysicsWorld& w;
        const b2CircleShape& circle;
        const b2Transform& identity;
        const b2AABB& box;
        std::uint32_t mask;
        Query(PhysicsWorld& w_, const b2CircleShape& c, const b2Transform& id, const b2AABB& b,
              std::uint32_t m)
            : w(w_), circle(c), identity(id), box(b), mask(m) {}
        bool ReportFixture(b2Fixture* f) override {
            Collider2D* c = colliderOf(f);
            if (!c || !(mask & layerBit(layerOf(*c)))) return true;
            if (f->IsSensor() && !w.settings_.queriesHitTriggers) return true;
            if (std::find(w.queryHits_.begin(), w.queryHits_.end(), c) != w.queryHits_.end())
                return true;
            // A chain is reported once per edge near the box: test its edges only once.
            if (std::find(w.queryTested_.begin(), w.queryTested_.end(), f) != w.queryTested_.end())
                return true;
            w.queryTested_.push_back(f);
            const b2Shape* shape = f->GetShape();
            const b2Transform& xf = f->GetBody()->GetTransform();
            const int children = shape->GetChildCount();
            for (int i = 0; i < children; ++i) {
                if (children > 1) {
                    b2AABB childBox;
                    shape->ComputeAABB(&childBox, xf, i);
                    if (!b2TestOverlap(childBox, box)) continue;
                }
                if (b2TestOverlap(&circle, 0, shape, i, identity, xf)) {
                    w.queryHits_.push_back(c);
                    break;
                }
            }
            return true;
        }
    } query(*this, circle, identity, box, layerMask);
    world_->QueryAABB(&query, box);
    std::sort(queryHits_.begin(), queryHits_.end(),
              [](const Collider2D* a, const Collider2D* b) { return a->serial_ < b->serial_; });
}

int PhysicsWorld::overlapCircleAll(Vec2 center, float radius, std::uint32_t layerMask,
                                   std::vector<Collider2D*>& out) {
    queryCircle(center, radius, layerMask);
    out.assign(queryHits_.begin(), queryHits_.end());
    return static_cast<int>(out.size());
}

Collider2D* PhysicsWorld::overlapCircle(Vec2 center, float radius, std::uint32_t layerMask) {
    queryCircle(center, radius, layerMask);
    return queryHits_.empty() ? nullptr : queryHits_.front();
}

RaycastHit2D PhysicsWorld::raycast(Vec2 origin, Vec2 direction, float distance,
                                   std::uint32_t layerMask) {
    RaycastHit2D hit;
    const float len = direction.length();
    if (!finite(origin) || !(len > 1e-9f) || !(distance > 0)) return hit;
    attachPending();
    distance = std::min(distance, kMaxRayDistance);
    const Vec2 d = direction / len;
    const b2Vec2 p1(origin.x, origin.y);
    const b2Vec2 p2(origin.x + d.x * distance, origin.y + d.y * distance);
    struct Ray : b2RayCastCallback {
        const PhysicsWorld& w;
        std::uint32_t mask;
        RaycastHit2D& hit;
        float best = 2.0f;
        Ray(const PhysicsWorld& w_, std::uint32_t m, RaycastHit2D& h) : w(w_), mask(m), hit(h) {}
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                            float fraction) override {
            Collider2D* c = colliderOf(f);
            if (!c || !(mask & layerBit(layerOf(*c)))) return -1;  // -1: pass through
            if (f->IsSensor() && !w.settings_.queriesHitTriggers) return -1;
            if (fraction < best) {
                best = fraction;
                hit.collider = c;
                hit.point = {point.x, point.y};
                hit.normal = {normal.x, normal.y};
            }
            return fraction;  // clip the ray: only nearer shapes are reported from now on
        }
    } ray(*this, layerMask, hit);
    world_->RayCast(&ray, p1, p2);
    if (hit.collider) hit.distance = ray.best * distance;
    return hit;
}

}  // namespace engine
