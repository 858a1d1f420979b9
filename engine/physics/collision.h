// What the contact hooks and queries hand to game code.
#pragma once

#include "engine/core/math.h"

namespace engine {

class Collider2D;
class GameObject;
class RigidBody2D;

/// One side's view of a solid contact, passed to onCollisionEnter/Stay/Exit.
struct Collision2D {
    /// The other object (the one carrying the other collider).
    GameObject* gameObject = nullptr;
    /// The other collider.
    Collider2D* collider = nullptr;
    /// This side's own collider.
    Collider2D* otherCollider = nullptr;
    /// The rigid body the other collider moves with; null for a collider without one.
    RigidBody2D* rigidbody = nullptr;
    /// Unit normal pointing from the other collider towards this one (up for a body resting
    /// on a floor), as of the last step that updated the contact.
    Vec2 normal{};
    /// A world point of the contact (the mean of the touching points).
    Vec2 point{};
    /// The other side's velocity minus this side's, at the contact point, before the solver
    /// resolved the contact.
    Vec2 relativeVelocity{};
};

/// The first collider a ray meets.
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point{};
    Vec2 normal{};
    /// Distance from the ray's origin to the point.
    float distance = 0;
    /// True when something was hit.
    explicit operator bool() const { return collider != nullptr; }
};

}  // namespace engine
