#include "engine/physics/collider.h"

#include "engine/core/runtime.h"
#include "engine/physics/physics_world.h"

namespace engine {

std::uint64_t digestBytes(std::uint64_t digest, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        digest ^= p[i];
        digest *= 1099511628211ull;  // the 64-bit FNV prime
    }
    return digest;
}

Collider2D::~Collider2D() {
    if (world_) world_->forgetCollider(*this);
}

std::uint64_t Collider2D::baseDigest() const {
    std::uint64_t d = 14695981039346656037ull;  // the 64-bit FNV offset basis
    d = digestOf(d, offset_);
    d = digestOf(d, isTrigger_);
    d = digestOf(d, friction_);
    return digestOf(d, bounciness_);
}

void Collider2D::shapeChanged() {
    if (world_) world_->colliderChanged(*this);
}

void Collider2D::onEnable() {
    if (auto* w = runtime().service<PhysicsWorld>()) w->addCollider(*this);
}

void Collider2D::onDisable() {
    // Still enabled and active here only while the object is being destroyed.
    const bool dying = enabled() && gameObject().activeInHierarchy();
    if (world_) world_->removeCollider(*this, dying);
}

}  // namespace engine
