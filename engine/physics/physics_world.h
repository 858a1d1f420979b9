// The physics service: one Box2D world stepped at the runtime's fixed step, the bodies and
// colliders of the scene graph mirrored into it, overlap queries and ray casts, and contact
// notifications.
//
// Each physics step (after the components' physics-step hooks):
//   1. bodies and colliders follow the scene graph: a transform set by code teleports its body,
//      field changes are applied, colliders whose shape, scale, mirroring, layer or body
//      changed are rebuilt, and so are colliders without a rigid body that moved (their
//      contacts carry on, no exit/enter churn); between graph
//      changes only colliders on objects the world's move log lists, colliders whose fields
//      were set and tilemap colliders are looked at;
//   2. Box2D advances by the step (8 velocity and 3 position iterations);
//   3. body positions (and rotations, unless fixed) are written back to the transforms;
//   4. contacts are dispatched to every enabled component of both colliders' objects: enter in
//      the step a contact begins, stay in every later step while it lasts, exit in the step it
//      ends — onCollision… for solid pairs, onTrigger… when either collider is a trigger.
// Box2D's callbacks only record; nothing reaches game code while the world is locked. A
// handler may disable colliders, destroy objects or move bodies: later notifications of a pair
// whose collider went away are skipped, and the pair gets its exit instead.
// A collider that is disabled, deactivated or destroyed ends its contacts with an exit at once
// (during a dispatch: later in the same dispatch; on destruction: once the object has left the
// graph, so only the other side hears it).
//
// Layers: a contact happens only when the layers of the two colliders' objects collide in the
// settings' matrix (applied by a contact filter on the object layers, since Box2D's own filter
// bits hold only 16 categories). Bodies never sleep, so every contact is re-evaluated each step.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/service.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_settings.h"

class b2Body;
class b2Contact;
class b2Fixture;
class b2World;

namespace engine {

class Collider2D;
class GameObject;
class MoveLog;
class RigidBody2D;
class Runtime;

class PhysicsWorld : public Service {
  public:
    static constexpr std::uint32_t kAllLayers = PhysicsSettings::kAllLayers;
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;

    PhysicsWorld(Runtime& runtime, PhysicsSettings settings = {});
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The settings in force.
    const PhysicsSettings& settings() const { return settings_; }
    /// The world's gravity.
    Vec2 gravity() const { return settings_.gravity; }
    /// Changes the world's gravity.
    void setGravity(Vec2 g);

    /// The number of the layer with that name, or -1.
    int layerNamed(std::string_view name) const { return settings_.layerNamed(name); }
    /// The bit set of the named layers; an unknown name is logged as an error and left out.
    template <class... Names>
    std::uint32_t layerMask(const Names&... names) const {
        return layerMaskOf({std::string_view(names)...});
    }
    /// The bit set of the named layers (the list form of layerMask).
    std::uint32_t layerMaskOf(std::initializer_list<std::string_view> names) const;

    /// The collider (lowest in creation order) whose shape overlaps the circle, on a layer of
    /// the mask; null if none. Triggers count when the settings say queries hit triggers (the
    /// default). Disabled colliders have no shapes and never count.
    Collider2D* overlapCircle(Vec2 center, float radius, std::uint32_t layerMask = kAllLayers);
    /// Every collider overlapping the circle (in creation order), into out; returns the count.
    int overlapCircleAll(Vec2 center, float radius, std::uint32_t layerMask,
                         std::vector<Collider2D*>& out);
    /// The nearest collider on a layer of the mask that the ray from origin along direction
    /// meets within distance (a ray starting inside a shape does not hit that shape).
    RaycastHit2D raycast(Vec2 origin, Vec2 direction, float distance,
                         std::uint32_t layerMask = kAllLayers);

    /// Number of bodies in the Box2D world: the rigid bodies, plus the one static body that holds
    /// every collider without a rigid body while there is any.
    int bodyCount() const;
    /// Number of contact pairs currently tracked (touching collider pairs).
    int contactPairCount() const { return static_cast<int>(pairs_.size()); }

    void onPhysicsStep(float step) override;
    void onObjectDestroyed(GameObject& object) override;

  private:
    friend class Collider2D;
    friend class RigidBody2D;
    class Callbacks;
    class Sink;

    // What a notification knows about the two colliders of a pair: a has the lower serial.
    struct PairSides {
        Collider2D* a = nullptr;
        Collider2D* b = nullptr;
        std::uint64_t objectA = 0, objectB = 0;
        std::uint32_t generationA = 0, generationB = 0;
        bool trigger = false;
        Vec2 normal{};  // from a towards b
        Vec2 point{};
        Vec2 velocityA{}, velocityB{};
    };
    struct ContactPair {
        PairSides sides;
        int touching = 0;      // Box2D contacts of the pair that touch
        bool entered = false;  // its enter was dispatched
    };
    enum class EventKind : std::uint8_t { Enter, Stay, Exit };
    struct ContactEvent {
        EventKind kind;
        PairSides sides;
    };
    using PairKey = std::pair<std::uint64_t, std::uint64_t>;

    // The components' side.
    void addCollider(Collider2D& c);
    void removeCollider(Collider2D& c, bool dying);
    void forgetCollider(Collider2D& c);
    void addBody(RigidBody2D& rb);
    void removeBody(RigidBody2D& rb, bool dying);
    void forgetBody(RigidBody2D& rb);

    // Bodies and shapes.
    void createBody(RigidBody2D& rb);
    void applyBodySettings(RigidBody2D& rb);
    void applyMass(RigidBody2D& rb);
    RigidBody2D* bodyFor(const Collider2D& c) const;
    b2Body* ground();
    void rideOn(Collider2D& c, b2Body* body);
    void attach(Collider2D& c);
    void destroyFixtures(Collider2D& c);
    void attachPending();
    void syncBeforeStep();
    void syncCollider(Collider2D& c, bool graphChanged);
    // The order of colliders_: appended on registration, never reordered.
    static bool registeredBefore(const Collider2D* a, const Collider2D* b);
    void colliderChanged(Collider2D& c);
    void queryCircle(Vec2 center, float radius, std::uint32_t layerMask);
    void writeBack();

    // Contacts.
    static PairKey keyOf(const Collider2D& a, const Collider2D& b);
    ContactPair* findPair(const PairKey& key);
    const ContactPair* findPair(const PairKey& key) const;
    void contactBegan(b2Contact* contact);
    void contactEnded(b2Contact* contact);
    void contactUpdated(b2Contact* contact);
    void collectEvents();
    void cutPairs(Collider2D& c, bool notify);
    void drainEvents();
    void deliver(const ContactEvent& e);
    bool deliverSide(const ContactEvent& e, bool sideA);
    bool eventValid(const ContactEvent& e) const;

    Runtime& runtime_;
    MoveLog& moves_;                        // the objects moved since the last step's sync
    std::uint64_t syncedGraphVersion_ = 0;  // the graph the last step's sync saw
    PhysicsSettings settings_;
    std::unique_ptr<Callbacks> callbacks_;  // outlives the world, which points at it
    std::unique_ptr<b2World> world_;
    // The static body at the origin that carries the shapes of every collider without a rigid
    // body, placed in world coordinates: Box2D walks its body list several times a step, so
    // a body per wall would make every step cost as much as the map is large. It exists while
    // a collider rides on it.
    b2Body* ground_ = nullptr;
    int groundRiders_ = 0;
    std::vector<RigidBody2D*> bodies_;
    std::vector<Collider2D*> colliders_;  // in registration order
    std::uint64_t registrations_ = 0;
    std::vector<Collider2D*> toSync_;     // reused: the colliders a step looks at
    std::vector<Collider2D*> changed_;    // fields set since the last step
    std::vector<Collider2D*> followers_;  // shapes that follow other data (a tilemap's cells)
    std::uint64_t nextSerial_ = 0;
    int pendingAttach_ = 0;
    int newProxies_ = 0;  // Box2D shapes made since Box2D last paired new shapes
    // The touching collider pairs, sorted by key (so notifications come in a fixed order); a
    // flat vector whose capacity stays, so new contacts cost no allocation once it is warm.
    std::vector<std::pair<PairKey, ContactPair>> pairs_;
    std::vector<ContactEvent> events_;  // reused: no allocation per step once warm
    bool dispatching_ = false;
    std::vector<Collider2D*> queryHits_;
    std::vector<const b2Fixture*> queryTested_;
};

}  // namespace engine
