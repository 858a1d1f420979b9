/*
 * Puts a component's motion state in front of a Box2D body that may not exist yet. While body_ is
 * null, setters store pending values and getters answer from those or from the transform;
 * afterwards both go straight to Box2D. Enabling hands the component to the PhysicsWorld service,
 * disabling takes it out, and destruction makes the world forget it.
 */
#include "engine/physics/rigid_body.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace {
constexpr float kRadToDeg = 57.29577951308232f;
// Box2D works in radians and this class in degrees: 90 degrees per second is passed on as about
// 1.571.
constexpr float kDegToRad = 1.0f / kRadToDeg;
}  // namespace

/// Body types in data: "dynamic", "kinematic", "static" (or 0, 1, 2).
template <>
struct FieldCodec<BodyType> {
    static const char* name() { return "body type"; }
    static bool read(const Json& j, BodyType& out, FieldContext& ctx) {
        // The number is cast directly, so the order of the enumerators is part of the data format:
        // 2 reads as Static. Values such as -1, 3 or 1.0 end in the error below, with out left
        // untouched.
        if (j.is_number_integer() && j.get<int>() >= 0 && j.get<int>() <= 2) {
            out = static_cast<BodyType>(j.get<int>());
            return true;
        }
        if (j.is_string()) {
            const std::string s = j.get<std::string>();
            for (auto [text, type] : {std::pair{"dynamic", BodyType::Dynamic},
                                      std::pair{"kinematic", BodyType::Kinematic},
                                      std::pair{"static", BodyType::Static}})
                if (s == text) {
                    out = type;
                    return true;
                }
        }
        ctx.error = "expected \"dynamic\", \"kinematic\" or \"static\", got " + describeJson(j);
        return false;
    }
    // Writes the name even if the value was read as a number.
    static Json write(BodyType t) {
        switch (t) {
            case BodyType::Kinematic:
                return "kinematic";
            case BodyType::Static:
                return "static";
            default:
                return "dynamic";
        }
    }
};

static Registration<RigidBody2D> rigidBodyReg(
    "RigidBody2D", "a body moved by the physics world", [](auto& t) {
        t.field("bodyType", &RigidBody2D::bodyType,
                "\"dynamic\" (gravity, forces, contacts), \"kinematic\" (moved by velocity or "
                "code) or \"static\"");
        t.field("mass", &RigidBody2D::mass, "mass in kilograms (dynamic bodies)");
        t.field("linearDrag", &RigidBody2D::linearDrag, "damping of the linear velocity");
        t.field("angularDrag", &RigidBody2D::angularDrag, "damping of the rotation");
        t.field("gravityScale", &RigidBody2D::gravityScale, "multiplier of the world's gravity");
        t.field("fixedRotation", &RigidBody2D::fixedRotation, "never rotates");
        t.field("simulated", &RigidBody2D::simulated,
                "takes part in the simulation (false: no motion, no contacts)");
        t.field("continuousCollision", &RigidBody2D::continuousCollision,
                "sweeps against other moving bodies so that fast bodies do not tunnel");
    });

RigidBody2D::~RigidBody2D() {
    if (world_) world_->forgetBody(*this);
}

// The values fill Applied by position, so they must keep its member order; two swapped floats
// would still compile.
RigidBody2D::Applied RigidBody2D::wanted() const {
    return {bodyType,     mass,          linearDrag, angularDrag,
            gravityScale, fixedRotation, simulated,  continuousCollision};
}

Vec2 RigidBody2D::velocity() const {
    if (!body_) return pendingVelocity_;
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

// Before the body exists the last call wins, and velocity() reads that value back.
void RigidBody2D::setVelocity(Vec2 v) {
    if (!body_) {
        pendingVelocity_ = v;
        return;
    }
    body_->SetLinearVelocity({v.x, v.y});
}

float RigidBody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * kRadToDeg : pendingAngularVelocity_;
}

void RigidBody2D::setAngularVelocity(float degreesPerSecond) {
    if (!body_) {
        pendingAngularVelocity_ = degreesPerSecond;
        return;
    }
    body_->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

void RigidBody2D::addForce(Vec2 force) {
    if (!body_) {
        // Forces add up, unlike velocities: (1, 0) and then (2, 0) leave (3, 0) pending.
        pendingForce_ = pendingForce_ + force;
        return;
    }
    // The true wakes a sleeping body, which would otherwise not respond to the force.
    body_->ApplyForceToCenter({force.x, force.y}, true);
}

// Once the body exists its own position counts, so a transform just set from code does not show
// here until the world has taken it over.
Vec2 RigidBody2D::position() const {
    if (!body_) return transform().position().xy();
    b2Vec2 p = body_->GetPosition();
    return {p.x, p.y};
}

void RigidBody2D::onEnable() {
    // Without a physics world the component stays bodiless and its setters keep filling the
    // pending values.
    if (auto* w = runtime().service<PhysicsWorld>()) w->addBody(*this);
}

void RigidBody2D::onDisable() {
    // Still enabled and active here only while the object is being destroyed.
    const bool dying = enabled() && gameObject().activeInHierarchy();
    if (world_) world_->removeBody(*this, dying);
}

}  // namespace engine
