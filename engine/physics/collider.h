// The base of every 2D collider: a shape on an object that moves with the nearest enabled
// RigidBody2D on the object or its ancestors, or else stands still where its object is (on the
// world's one static body, which holds every such shape in world coordinates). It
// follows its object's world transform, mirroring and scale included. Enabling builds its
// shapes in the physics world; disabling (or deactivating or destroying the object) removes
// them and ends its contacts with an exit notification.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/physics/collision.h"

class b2Body;
class b2Fixture;

namespace engine {

class PhysicsWorld;
class RigidBody2D;

/// Receives a collider's shapes in its object's local space; the world maps them onto the body.
class ShapeSink {
  public:
    virtual ~ShapeSink() = default;
    /// Length of the object's local x and y unit vectors in the world (always positive).
    virtual Vec2 axisScale() const = 0;
    /// A convex polygon of 3 to 8 points (either winding).
    virtual void polygon(const Vec2* points, int count) = 0;
    /// A circle around a local point; the radius is in world units (already scaled).
    virtual void circle(Vec2 localCenter, float worldRadius) = 0;
    /// A closed chain of edges, solid on the left of each point→next step and colliding on
    /// the right (counter-clockwise around a solid region); the last point joins the first.
    virtual void loop(const Vec2* points, int count) = 0;
};

class Collider2D : public Component {
  public:
    Collider2D() = default;
    ~Collider2D() override;

    // Fields: a change made from code takes effect at the next physics step.
    /// Shift of the shape from the object's origin, in the object's local units.
    Vec2 offset() const { return offset_; }
    /// Sets the shift of the shape.
    void setOffset(Vec2 o) { change(offset_, o); }
    /// A trigger senses overlaps (onTrigger… hooks) and never pushes.
    bool isTrigger() const { return isTrigger_; }
    /// Makes the collider a trigger or a solid.
    void setIsTrigger(bool t) { change(isTrigger_, t); }
    /// Coulomb friction; mixed with the other collider's as the square root of the product.
    float friction() const { return friction_; }
    /// Sets the friction.
    void setFriction(float f) { change(friction_, f); }
    /// Restitution from 0 (no bounce) to 1; the larger of the two colliders' values counts.
    float bounciness() const { return bounciness_; }
    /// Sets the restitution.
    void setBounciness(float b) { change(bounciness_, b); }

    /// The rigid body this collider moves with, or null when it stands on its own.
    RigidBody2D* attachedRigidbody() const { return rigidBody_; }
    /// True while the collider has shapes in the physics world.
    bool inWorld() const { return !fixtures_.empty(); }

    void onEnable() override;
    void onDisable() override;

  protected:
    /// Emits the shapes, in the object's local space (offset applied by the collider).
    virtual void buildShapes(ShapeSink& sink) const = 0;
    /// A digest of every field the shapes depend on; a change rebuilds them at the next step.
    virtual std::uint64_t shapeDigest() const = 0;
    /// Mixes the fields of this base class into a digest (subclasses start from it).
    std::uint64_t baseDigest() const;
    /// Writes a field the shapes depend on; the world looks at the collider at its next step.
    template <class T>
    void change(T& field, const T& value) {
        field = value;
        shapeChanged();
    }
    /// Tells the world the shapes may have changed.
    void shapeChanged();
    /// True for shapes built from data outside the collider's fields (a tilemap's cells): the
    /// world compares their digest every step.
    virtual bool shapeFollowsOtherData() const { return false; }

  private:
    friend class PhysicsWorld;
    template <class C>
    friend void describeColliderFields(TypeBuilder<C>& t);
    Vec2 offset_{};
    bool isTrigger_ = false;
    float friction_ = 0.4f;
    float bounciness_ = 0.0f;

    PhysicsWorld* world_ = nullptr;     // set while registered with a world
    std::uint64_t serial_ = 0;          // the world's stable order of colliders
    std::uint64_t registration_ = 0;    // when it joined the world's list (which it orders)
    std::uint32_t generation_ = 0;      // bumped each time its contacts are cut
    RigidBody2D* rigidBody_ = nullptr;  // the body it moves with, if any
    b2Body* body_ = nullptr;            // the Box2D body its fixtures are on (or the ground)
    std::vector<b2Fixture*> fixtures_;
    std::uint64_t builtDigest_ = 0;
    float placement_[6] = {1, 0, 0, 1, 0, 0};  // collider space to body space when built
    int builtLayer_ = 0;
    bool builtTrigger_ = false;
    bool needsAttach_ = false;  // registered but not yet on a body
    bool syncQueued_ = false;   // on the list of colliders a step looks at
    bool changeNoted_ = false;  // on the world's list of changed colliders
};

/// Adds the fields every collider shares (offset, isTrigger, friction, bounciness).
template <class C>
void describeColliderFields(TypeBuilder<C>& t) {
    t.template field<Vec2>("offset", &C::offset_,
                           "shift of the shape from the object's origin (local units)");
    t.template field<bool>("isTrigger", &C::isTrigger_,
                           "senses overlaps through the trigger hooks instead of pushing bodies");
    t.template field<float>("friction", &C::friction_, "friction coefficient (0 slides freely)");
    t.template field<float>("bounciness", &C::bounciness_, "restitution, 0 (no bounce) to 1");
}

/// Mixes raw bytes into a 64-bit FNV-1a digest (for shapeDigest implementations).
std::uint64_t digestBytes(std::uint64_t digest, const void* data, std::size_t size);
/// Mixes one value of a trivially copyable type into a digest.
template <class T>
std::uint64_t digestOf(std::uint64_t digest, const T& value) {
    return digestBytes(digest, &value, sizeof(T));
}

}  // namespace engine
