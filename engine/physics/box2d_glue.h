// What the physics module's sources share about Box2D: it measures angles in radians where the
// engine uses degrees, and each fixture's user data names the collider it belongs to.
#pragma once

#include <box2d/box2d.h>

namespace engine {

class Collider2D;

/// Degrees per radian, as the physics world and the rigid bodies convert angles.
inline constexpr float kRadToDeg = 57.29577951308232f;
/// Radians per degree (the reciprocal of kRadToDeg, computed in float).
inline constexpr float kDegToRad = 1.0f / kRadToDeg;

/// The collider a fixture was made for (its user data).
inline Collider2D* colliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

}  // namespace engine
