// Contact bookkeeping of the physics world: Box2D's contacts (one per fixture pair, many per
// collider pair for chains and compound shapes) are counted per collider pair while the world
// steps, then turned into enter / stay / exit notifications once it is unlocked.
#include <box2d/box2d.h>

#include <algorithm>
#include <utility>

#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine {

namespace {
// Gives null for a fixture whose user data is zero, so callers test the result before using it.
Collider2D* colliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}
// Records where and how fast the two sides meet, from a contact that has manifold points.
void snapshot(b2Contact* contact, bool aIsFixtureA, Vec2& normal, Vec2& point, Vec2& velocityA,
              Vec2& velocityB) {
    const int n = contact->GetManifold()->pointCount;
    // Without manifold points the outputs keep their former values, so a pair still carries its
    // last known normal, point and velocities into its exit.
    if (n == 0) return;
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    b2Vec2 p(0, 0);
    for (int i = 0; i < n; ++i) p += wm.points[i];
    p *= 1.0f / static_cast<float>(n);
    // Box2D's world normal points from fixture A to fixture B. Flipping it when side a sits on
    // fixture B makes the stored normal run from side a to side b.
    const b2Vec2 nAB = aIsFixtureA ? wm.normal : -wm.normal;
    b2Body* bodyA = (aIsFixtureA ? contact->GetFixtureA() : contact->GetFixtureB())->GetBody();
    b2Body* bodyB = (aIsFixtureA ? contact->GetFixtureB() : contact->GetFixtureA())->GetBody();
    const b2Vec2 va = bodyA->GetLinearVelocityFromWorldPoint(p);
    const b2Vec2 vb = bodyB->GetLinearVelocityFromWorldPoint(p);
    normal = {nAB.x, nAB.y};
    point = {p.x, p.y};
    velocityA = {va.x, va.y};
    velocityB = {vb.x, vb.y};
}
}  // namespace

// Puts the lower serial first, so both argument orders give the same key: serials 7 and 3 become
// {3, 7} either way.
PhysicsWorld::PairKey PhysicsWorld::keyOf(const Collider2D& a, const Collider2D& b) {
    return a.serial_ < b.serial_ ? PairKey{a.serial_, b.serial_} : PairKey{b.serial_, a.serial_};
}

namespace {
template <class Pairs, class Key>
auto lowerBound(Pairs& pairs, const Key& key) {
    // The binary search relies on the pairs being sorted by key. Without a match it returns the
    // position where the key has to be inserted to keep that order.
    return std::lower_bound(pairs.begin(), pairs.end(), key,
                            [](const auto& entry, const Key& k) { return entry.first < k; });
}
}  // namespace

PhysicsWorld::ContactPair* PhysicsWorld::findPair(const PairKey& key) {
    return const_cast<ContactPair*>(std::as_const(*this).findPair(key));
}

const PhysicsWorld::ContactPair* PhysicsWorld::findPair(const PairKey& key) const {
    auto it = lowerBound(pairs_, key);
    return it != pairs_.end() && it->first == key ? &it->second : nullptr;
}

void PhysicsWorld::contactBegan(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* ca = colliderOf(fa);
    Collider2D* cb = colliderOf(fb);
    // Fixtures of one compound collider, such as a capsule's box and circles, don't form a pair
    // with each other.
    if (!ca || !cb || ca == cb) return;
    const PairKey key = keyOf(*ca, *cb);
    auto it = lowerBound(pairs_, key);
    const bool fresh = it == pairs_.end() || it->first != key;
    if (fresh) it = pairs_.insert(it, {key, ContactPair{}});
    ContactPair& pair = it->second;
    PairSides& s = pair.sides;
    // Sides follow the serial order of the key, not Box2D's fixture order, which can differ
    // between contacts of the same pair. The object ids and generations are kept so that delivery
    // can tell whether a collider has changed since.
    if (fresh) {
        const bool aFirst = ca->serial_ < cb->serial_;
        s.a = aFirst ? ca : cb;
        s.b = aFirst ? cb : ca;
        s.objectA = s.a->gameObject().id();
        s.objectB = s.b->gameObject().id();
        s.generationA = s.a->generation_;
        s.generationB = s.b->generation_;
        s.trigger = fa->IsSensor() || fb->IsSensor();
    }
    // Counts fixture contacts: a box resting on two edges of a chain reaches 2, and leaving one
    // edge brings it to 1, which does not yet end the pair.
    ++pair.touching;
    if (!s.trigger)
        snapshot(contact, colliderOf(fa) == s.a, s.normal, s.point, s.velocityA, s.velocityB);
}

void PhysicsWorld::contactEnded(b2Contact* contact) {
    const Collider2D* ca = colliderOf(contact->GetFixtureA());
    const Collider2D* cb = colliderOf(contact->GetFixtureB());
    if (!ca || !cb) return;
    ContactPair* pair = findPair(keyOf(*ca, *cb));
    // The pair may be absent because cutPairs already dropped it, and the count must not fall
    // below zero.
    if (pair && pair->touching > 0) --pair->touching;
}

void PhysicsWorld::contactUpdated(b2Contact* contact) {
    const Collider2D* ca = colliderOf(contact->GetFixtureA());
    const Collider2D* cb = colliderOf(contact->GetFixtureB());
    if (!ca || !cb) return;
    ContactPair* pair = findPair(keyOf(*ca, *cb));
    if (!pair || pair->sides.trigger) return;
    PairSides& s = pair->sides;
    // Refreshes the data while the contact lasts, so that stay and exit report recent values and
    // not those of the first touch.
    snapshot(contact, ca == s.a, s.normal, s.point, s.velocityA, s.velocityB);
}

// Turns the counts into events and drops ended pairs. A pair touching over two steps yields Enter,
// then Stay, then Exit once its count is 0; one that begins and ends within a step yields Enter
// and Exit together. Survivors move down in order, which keeps the list sorted for lowerBound.
void PhysicsWorld::collectEvents() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        ContactPair& pair = pairs_[i].second;
        if (!pair.entered) {
            events_.push_back({EventKind::Enter, pair.sides});
            pair.entered = true;
        } else if (pair.touching > 0) {
            events_.push_back({EventKind::Stay, pair.sides});
        }
        if (pair.touching == 0) {  // ended in this step (or began and ended within it)
            events_.push_back({EventKind::Exit, pair.sides});
            continue;
        }
        if (kept != i) pairs_[kept] = pairs_[i];
        ++kept;
    }
    pairs_.resize(kept);
}

void PhysicsWorld::cutPairs(Collider2D& c, bool notify) {
    ++c.generation_;  // notifications already queued for its pairs no longer apply
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        const ContactPair& pair = pairs_[i].second;
        if (pair.sides.a == &c || pair.sides.b == &c) {
            // An exit is queued only for a pair whose enter was queued before; with notify false
            // the pairs vanish silently.
            if (notify && pair.entered) events_.push_back({EventKind::Exit, pair.sides});
            continue;
        }
        if (kept != i) pairs_[kept] = pairs_[i];
        ++kept;
    }
    pairs_.resize(kept);
}

bool PhysicsWorld::eventValid(const ContactEvent& e) const {
    const PairSides& s = e.sides;
    if (!s.a || !s.b) return false;
    // Exits stay valid after a collider has left the world, since cutPairs queues them for just
    // that case.
    if (e.kind == EventKind::Exit) return true;
    // Enter and stay only while both colliders are still in the world as they were.
    auto live = [this](const Collider2D* c, std::uint64_t object, std::uint32_t generation) {
        // The object lookup comes first, so the collider is read only if its object is still
        // found. A generation that differs from the recorded one means its contacts were cut after
        // the event was made.
        return runtime_.objectById(object) && c->world_ == this && c->generation_ == generation;
    };
    return live(s.a, s.objectA, s.generationA) && live(s.b, s.objectB, s.generationB);
}

// Calls the hooks on one side's object. False means a handler made the event invalid and delivery
// must stop; a missing object or a destroyed ancestor returns true, so the other side can still
// get its exit.
bool PhysicsWorld::deliverSide(const ContactEvent& e, bool sideA) {
    const PairSides& s = e.sides;
    Collider2D* own = sideA ? s.a : s.b;
    Collider2D* other = sideA ? s.b : s.a;
    GameObject* object = runtime_.objectById(sideA ? s.objectA : s.objectB);
    if (!object) return true;
    for (const GameObject* p = object->parent(); p; p = p->parent())
        if (p->destroyed()) return true;
    Collision2D collision;
    if (!s.trigger) {
        collision.gameObject = &other->gameObject();
        collision.collider = other;
        collision.otherCollider = own;
        collision.rigidbody = other->rigidBody_;
        // The stored normal runs from a to b, but each side wants it pointing towards itself. With
        // a floor as a and a box as b, the stored (0, 1) goes to the box as it is and to the floor
        // as (0, -1).
        collision.normal = sideA ? s.normal * -1.0f : s.normal;
        collision.point = s.point;
        collision.relativeVelocity = sideA ? s.velocityB - s.velocityA : s.velocityA - s.velocityB;
    }
    // Index loop: a handler may add components.
    for (std::size_t i = 0; i < object->components().size(); ++i) {
        Component* c = object->components()[i].get();
        if (!c->isActiveAndEnabled()) continue;
        switch (e.kind) {
            case EventKind::Enter:
                s.trigger ? c->onTriggerEnter(*other) : c->onCollisionEnter(collision);
                break;
            case EventKind::Stay:
                s.trigger ? c->onTriggerStay(*other) : c->onCollisionStay(collision);
                break;
            case EventKind::Exit:
                s.trigger ? c->onTriggerExit(*other) : c->onCollisionExit(collision);
                break;
        }
        // A handler may have disabled or destroyed either collider, so enter and stay are checked
        // again after each call. An exit goes on to the remaining components.
        if (e.kind != EventKind::Exit && !eventValid(e)) return false;
    }
    return true;
}

void PhysicsWorld::deliver(const ContactEvent& e) {
    if (!eventValid(e)) return;
    if (!deliverSide(e, true)) return;
    // Handlers on side a have run by now, so the event is tested again before side b hears of it.
    if (!eventValid(e)) return;
    deliverSide(e, false);
}

void PhysicsWorld::drainEvents() {
    // A nested call from inside a handler returns at once; the outer loop picks up whatever was
    // queued.
    if (dispatching_ || events_.empty()) return;
    dispatching_ = true;
    // Handlers may queue more (exits of colliders they disable); those run in this pass too.
    for (std::size_t i = 0; i < events_.size(); ++i) {
        // A copy, because a handler that queues more events can make the vector reallocate and
        // leave a reference dangling.
        const ContactEvent e = events_[i];
        deliver(e);
    }
    events_.clear();
    dispatching_ = false;
}

}  // namespace engine
