// A body the physics world moves: dynamic (gravity, forces, contacts), kinematic (moves only by
// its velocity or by code) or static. Colliders on its object and on descendants without a
// nearer body move with it. The world writes the body's position (and rotation, unless fixed)
// back to the object's transform after every step; setting the transform from code teleports
// the body at the next step.
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"

class b2Body;

namespace engine {

class PhysicsWorld;

enum class BodyType { Dynamic, Kinematic, Static };

class RigidBody2D : public Component {
  public:
    RigidBody2D() = default;
    ~RigidBody2D() override;

    // Fields; changes made from code take effect at the next physics step.
    BodyType bodyType = BodyType::Dynamic;
    /// Mass in kilograms (dynamic bodies), whatever the colliders' sizes.
    float mass = 1.0f;
    /// Linear damping: the velocity shrinks by the factor 1 / (1 + step × linearDrag) per step.
    float linearDrag = 0.0f;
    /// Angular damping, likewise.
    float angularDrag = 0.05f;
    /// Multiplies the world's gravity for this body.
    float gravityScale = 1.0f;
    /// Keeps the body from rotating.
    bool fixedRotation = false;
    /// When false the body takes no part in the simulation (no motion, no contacts).
    bool simulated = true;
    /// Sweeps the body against other moving bodies too, so fast bodies do not pass through
    /// them (against static colliders dynamic bodies are always swept).
    bool continuousCollision = false;

    /// Linear velocity in world units per second.
    Vec2 velocity() const;
    /// Sets the linear velocity at once.
    void setVelocity(Vec2 v);
    /// Angular velocity in degrees per second.
    float angularVelocity() const;
    /// Sets the angular velocity (degrees per second).
    void setAngularVelocity(float degreesPerSecond);
    /// Adds a continuous force at the centre of mass for the next physics step.
    void addForce(Vec2 force);
    /// The body's position in the world (the transform's, until the body exists).
    Vec2 position() const;
    /// True while the body exists in the physics world.
    bool inWorld() const { return body_ != nullptr; }

    void onEnable() override;
    void onDisable() override;

  private:
    friend class PhysicsWorld;
    struct Applied {  // the field values last handed to Box2D
        BodyType bodyType = BodyType::Dynamic;
        float mass = 1, linearDrag = 0, angularDrag = 0.05f, gravityScale = 1;
        bool fixedRotation = false, simulated = true, continuousCollision = false;
        bool operator==(const Applied&) const = default;
    };
    Applied wanted() const;

    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    Applied applied_;
    Vec2 syncedPosition_{};   // the object's world position after the last sync
    float syncedAngle_ = 0;   // and its world rotation, degrees
    Vec2 pendingVelocity_{};  // kept until the body exists
    float pendingAngularVelocity_ = 0;
    Vec2 pendingForce_{};
};

}  // namespace engine
